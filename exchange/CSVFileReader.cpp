#include "CSVFileReader.h"

#include "AnsiCodePage.h"
#include "Format.h"
#include "XoMultiLang.h"

#include <QFile>

namespace {

enum class TParseState { FieldStart, Unquoted, Quoted, QuoteSeen };

// The values as a list, each record padded or cut to the column count when
// there is one.
class TValueListSink {
public:
    TValueListSink(QStringList& AValues, int AColumnCount) : FValues(AValues), FColumnCount(AColumnCount) {}

    void Add(const QString& AValue) { FValues.append(QString(AValue.constData(), AValue.size())); }
    void EndRecord(int AValueCount)
    {
        for (int i = AValueCount; i < FColumnCount; ++i)
            FValues.append(QString());
    }

private:
    QStringList& FValues;
    const int FColumnCount;
};

// A value's length goes before it in groups of 15 bits, the most significant
// first, each but the last with the top bit set: one character for a value
// shorter than 32,768 characters.
void AppendLength(QString& AValues, qsizetype ALength)
{
    int shift = 0;
    while ((ALength >> (shift + 15)) != 0)
        shift += 15;
    for (; shift > 0; shift -= 15)
        AValues.append(QChar(static_cast<char16_t>(0x8000 | ((ALength >> shift) & 0x7FFF))));
    AValues.append(QChar(static_cast<char16_t>(ALength & 0x7FFF)));
}

qsizetype ReadLength(const QChar*& AAt)
{
    qsizetype length = 0;
    char16_t unit = 0;
    do {
        unit = (AAt++)->unicode();
        length = (length << 15) | (unit & 0x7FFF);
    } while (unit & 0x8000);
    return length;
}

// The values in the reader's one text (see FValues): a record's empty values
// at its end are taken back when it ends.
class TValueStoreSink {
public:
    TValueStoreSink(QString& AValues, std::vector<qsizetype>& ARecordEnds)
        : FValues(AValues), FRecordEnds(ARecordEnds), FKeptEnd(AValues.size())
    {
    }

    void Add(const QString& AValue)
    {
        AppendLength(FValues, AValue.size());
        FValues.append(AValue);
        if (!AValue.isEmpty())
            FKeptEnd = FValues.size();
    }
    void EndRecord(int)
    {
        FValues.truncate(FKeptEnd);
        FRecordEnds.push_back(FValues.size());
    }

private:
    QString& FValues;
    std::vector<qsizetype>& FRecordEnds;
    qsizetype FKeptEnd;
};

// The parser: a state machine over the characters, taking the runs of plain
// characters in a value at once. It hands each value (within the column
// count, when there is one) and each record's end to its sink, counts the
// lines of the text and refuses a record of more values than allowed.
template <class TSink> class TCommaTextParserRun {
public:
    struct TOptions {
        int ColumnCount = 0;           // values beyond it are dropped; 0 or less: none
        int MaxValues = 0;             // a record of more values is refused; 0: no limit
        int FirstLine = 1;             // the number of the text's first line
        bool LineBreaksAsCrLf = false; // a line break inside quotes reads as CR LF
    };

    TCommaTextParserRun(TSink& ASink, const TOptions& AOptions)
        : FSink(ASink), FOptions(AOptions), FLine(AOptions.FirstLine)
    {
    }

    void Run(QStringView AText)
    {
        const QChar* p = AText.data();
        const QChar* const end = p + AText.size();
        while (p < end) {
            const QChar c = *p;
            switch (FState) {
            case TParseState::FieldStart:
                if (c == u',') {
                    AddValue();
                    ++p;
                } else if (c == u'"') {
                    StartRecord();
                    FState = TParseState::Quoted;
                    ++p;
                } else if (IsLineBreak(c)) {
                    // A line empty outside quotes is no record.
                    if (FRecordStarted) {
                        AddValue();
                        EndRecord();
                    }
                    p = SkipLineBreak(p, end);
                } else {
                    StartRecord();
                    FState = TParseState::Unquoted;
                }
                break;
            case TParseState::Unquoted: {
                const QChar* run = p;
                while (run < end && *run != u',' && !IsLineBreak(*run))
                    ++run;
                FBuffer.append(p, run - p);
                p = run;
                if (p == end)
                    break;
                AddValue();
                FState = TParseState::FieldStart;
                if (*p == u',') {
                    ++p;
                } else {
                    EndRecord();
                    p = SkipLineBreak(p, end);
                }
                break;
            }
            case TParseState::Quoted: {
                const QChar* run = p;
                while (run < end && *run != u'"' && !IsLineBreak(*run))
                    ++run;
                FBuffer.append(p, run - p);
                p = run;
                if (p == end)
                    break;
                if (*p == u'"') {
                    FState = TParseState::QuoteSeen;
                    ++p;
                    break;
                }
                // a line break inside the value
                const QChar* next = SkipLineBreak(p, end);
                if (FOptions.LineBreaksAsCrLf)
                    FBuffer.append(QLatin1String("\r\n"));
                else
                    FBuffer.append(p, next - p);
                p = next;
                break;
            }
            case TParseState::QuoteSeen:
                if (c == u'"') {
                    FBuffer += c;
                    FState = TParseState::Quoted;
                    ++p;
                } else if (c == u',') {
                    AddValue();
                    FState = TParseState::FieldStart;
                    ++p;
                } else if (IsLineBreak(c)) {
                    AddValue();
                    EndRecord();
                    FState = TParseState::FieldStart;
                    p = SkipLineBreak(p, end);
                } else {
                    FBuffer += u'"';
                    FBuffer += c;
                    FState = TParseState::Quoted;
                    ++p;
                }
                break;
            }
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
    static bool IsLineBreak(QChar AChar) { return AChar == u'\r' || AChar == u'\n'; }

    // Steps over the line break at AAt (CR LF is one) and counts the line.
    const QChar* SkipLineBreak(const QChar* AAt, const QChar* AEnd)
    {
        ++FLine;
        if (*AAt == u'\r' && AAt + 1 < AEnd && AAt[1] == u'\n')
            return AAt + 2;
        return AAt + 1;
    }

    void StartRecord()
    {
        if (FRecordStarted)
            return;
        FRecordStarted = true;
        FRecordLine = FLine;
    }

    void AddValue()
    {
        StartRecord();
        if (FOptions.MaxValues > 0 && ++FRecordValues > FOptions.MaxValues)
            throw EImportFileException(
                Format(TXoRSStore::Sole()->ImportTooManyColumnsFmt(), FRecordLine, FOptions.MaxValues));
        if (FOptions.ColumnCount > 0 && FCounter >= FOptions.ColumnCount) {
            // Beyond the header's width: dropped; only a value that held text
            // makes the record malformed.
            if (!FBuffer.isEmpty())
                FRecordMalformed = true;
        } else {
            FSink.Add(FBuffer);
            ++FCounter;
        }
        FBuffer.resize(0); // keeps its room for the next value
    }

    void EndRecord()
    {
        FSink.EndRecord(FCounter);
        if (FRecordMalformed)
            ++FMalformedCount;
        FCounter = 0;
        FRecordValues = 0;
        FRecordStarted = false;
        FRecordMalformed = false;
    }

    TSink& FSink;
    const TOptions FOptions;
    TParseState FState = TParseState::FieldStart;
    QString FBuffer;
    int FCounter = 0;      // the values handed on in this record
    int FRecordValues = 0; // the values of this record, dropped ones included
    int FLine;
    int FRecordLine = 0;
    bool FRecordStarted = false;
    bool FRecordMalformed = false;
    int FMalformedCount = 0;
};

} // namespace

void TCommaTextParser::Parse(const QString& AText, int AColumnCount, QStringList& AValues, int* AMalformedCount)
{
    AValues.clear();
    TValueListSink sink(AValues, AColumnCount);
    TCommaTextParserRun<TValueListSink>::TOptions options;
    options.ColumnCount = AColumnCount;
    TCommaTextParserRun<TValueListSink> run(sink, options);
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
    FCurrValues.clear();
    FMalformedCount = 0;
    // The header is the first physical line, line 1.
    const QStringView text(AText);
    qsizetype headerEnd = 0;
    while (headerEnd < text.size() && text[headerEnd] != u'\r' && text[headerEnd] != u'\n')
        ++headerEnd;
    if (text.isEmpty())
        return;
    {
        TValueListSink sink(FFields, 0);
        TCommaTextParserRun<TValueListSink>::TOptions options;
        options.MaxValues = MaxColumnCount;
        TCommaTextParserRun<TValueListSink>(sink, options).Run(text.left(headerEnd));
    }
    if (FFields.isEmpty())
        return;
    qsizetype bodyStart = headerEnd;
    if (bodyStart < text.size() && text[bodyStart] == u'\r')
        ++bodyStart;
    if (bodyStart < text.size() && text[bodyStart] == u'\n')
        ++bodyStart;
    // Each record keeps the values it has: a short record under a wide header
    // costs what its line costs. The values take about as many characters as
    // the text (a length for a separator), so that room is taken at once and
    // what is left over given back at the end.
    FValues.reserve(text.size() - bodyStart + 16);
    TValueStoreSink sink(FValues, FRecordEnds);
    TCommaTextParserRun<TValueStoreSink>::TOptions options;
    options.ColumnCount = static_cast<int>(FFields.size());
    options.MaxValues = MaxColumnCount;
    options.FirstLine = 2;
    options.LineBreaksAsCrLf = true;
    TCommaTextParserRun<TValueStoreSink> run(sink, options);
    run.Run(text.mid(bodyStart));
    FMalformedCount = run.MalformedCount();
    FValues.squeeze();
    FRecordEnds.shrink_to_fit();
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
    ReadCurrentRecord();
}

bool TCSVFileReader::Eof() const
{
    return FCurrRecord >= static_cast<qsizetype>(FRecordEnds.size());
}

void TCSVFileReader::Next()
{
    ++FCurrRecord;
    ReadCurrentRecord();
}

void TCSVFileReader::ReadCurrentRecord()
{
    FCurrValues.clear();
    if (FCurrRecord < 0 || Eof())
        return;
    const size_t record = static_cast<size_t>(FCurrRecord);
    const QChar* const base = FValues.constData();
    const QChar* at = base + (record == 0 ? 0 : FRecordEnds[record - 1]);
    const QChar* const end = base + FRecordEnds[record];
    while (at < end) {
        const qsizetype length = ReadLength(at);
        FCurrValues.push_back({at - base, length});
        at += length;
    }
}

QVariant TCSVFileReader::GetFieldValue(int AFieldIndex) const
{
    if (AFieldIndex < 0 || static_cast<size_t>(AFieldIndex) >= FCurrValues.size())
        return QVariant(QString());
    const TValueSpan& value = FCurrValues[static_cast<size_t>(AFieldIndex)];
    if (value.Length == 0)
        return QVariant(QString());
    return QVariant(QString(FValues.constData() + value.Start, value.Length));
}

qint64 TCSVFileReader::HeldBytes() const
{
    qint64 bytes = FFields.capacity() * qint64(sizeof(QString));
    for (const QString& name : FFields)
        bytes += name.capacity() * qint64(sizeof(QChar));
    return bytes + FValues.capacity() * qint64(sizeof(QChar)) +
           qint64(FRecordEnds.capacity() * sizeof(qsizetype) + FCurrValues.capacity() * sizeof(TValueSpan));
}
