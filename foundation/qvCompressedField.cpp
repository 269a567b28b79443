/*
 * Moves blob content between fields, memory, streams and files, deflating or inflating by the
 * row's flag. Reads meet in PlainContent, which inflates flagged bytes under the size limit;
 * writes meet in LoadFromBytes, which deflates when the flag is set. AssignTo bypasses both when
 * the two rows have equal flags. The flag must therefore have its final value before content is
 * written, and old content must be read before the flag changes.
 */
#include "qvCompressedField.h"

#include "DataSet.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <atomic>

namespace {

constexpr int ChunkSize = 32768;
// Atomic, so it can be changed while another thread reads it; a Decompress already running keeps
// the limit it was passed.
std::atomic<qint64> GMaxContentSize{qint64(1) << 30};

QString FieldLabel(const TField& AField)
{
    return AField.FieldName();
}

QByteArray ReadWhole(QIODevice& AStream)
{
    if (!AStream.seek(0))
        throw EInOutError(QStringLiteral("Stream read error"));
    QByteArray content = AStream.readAll();
    // readAll() reports no error of its own, so a short read shows only in the size; storing it
    // would cut the content.
    if (content.size() != AStream.size())
        throw EInOutError(QStringLiteral("Stream read error"));
    return content;
}

// The plain content of a field; the message names the field on failure.
QByteArray PlainContent(const TField& AField)
{
    const QByteArray stored = AField.AsBytes();
    // Empty bytes are returned before the flag is looked at, because empty content is stored
    // without a zlib stream even in a flagged row.
    if (stored.isEmpty() || !TCompressedField::IsCompressed(AField))
        return stored;
    try {
        return TCompressedField::Decompress(stored, TCompressedField::MaxContentSize());
    } catch (const ECompressedFieldError& e) {
        throw ECompressedFieldError(
            QStringLiteral("The content of field \"%1\" cannot be read: %2").arg(FieldLabel(AField), e.Message()));
    }
}

} // namespace

TField* TCompressedField::FlagField(const TField& AField)
{
    TDataSet* dataSet = AField.DataSet();
    // For a field "Photo" this looks up "PhotoIsCompressed"; a field outside a data set has no
    // flag and so counts as plain.
    return dataSet ? dataSet->FindField(AField.FieldName() + QStringLiteral("IsCompressed")) : nullptr;
}

bool TCompressedField::IsCompressed(const TField& AField)
{
    const TField* flag = FlagField(AField);
    return flag && !flag->IsNull() && flag->AsBoolean();
}

qint64 TCompressedField::MaxContentSize()
{
    return GMaxContentSize.load();
}

void TCompressedField::SetMaxContentSize(qint64 AValue)
{
    GMaxContentSize.store(AValue);
}

QByteArray TCompressedField::Compress(const QByteArray& AContent)
{
    if (AContent.isEmpty())
        return QByteArray();
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw ECompressedFieldError(QStringLiteral("The content cannot be compressed"));
    QByteArray result;
    char out[ChunkSize];
    qsizetype offset = 0;
    int status = Z_OK;
    do {
        const qsizetype take = std::min<qsizetype>(ChunkSize, AContent.size() - offset);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AContent.constData() + offset));
        stream.avail_in = uInt(take);
        offset += take;
        // Z_FINISH goes with the last piece only: 70000 bytes are fed as 32768, 32768 and 4464,
        // and the third ends the stream.
        const int flush = offset == AContent.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more output is waiting, so deflate runs again before
        // next_in moves to the next piece.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = ChunkSize;
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                throw ECompressedFieldError(QStringLiteral("The content cannot be compressed"));
            }
            result.append(out, ChunkSize - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (status != Z_STREAM_END);
    deflateEnd(&stream);
    return result;
}

QByteArray TCompressedField::Decompress(const QByteArray& AStored, qint64 AMaxSize)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw ECompressedFieldError(QStringLiteral("the decompressor cannot be started"));
    // Releases the inflate state on return and on each throw below.
    struct TEnd {
        z_stream* Stream;
        ~TEnd() { inflateEnd(Stream); }
    } end{&stream};

    QByteArray result;
    char out[ChunkSize];
    qsizetype offset = 0;
    int status = Z_OK;
    do {
        // New input is taken only once the last piece is used up; running out before Z_STREAM_END
        // means the stream is incomplete.
        if (stream.avail_in == 0) {
            if (offset >= AStored.size())
                throw ECompressedFieldError(QStringLiteral("the compressed data is cut short"));
            const qsizetype take = std::min<qsizetype>(ChunkSize, AStored.size() - offset);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AStored.constData() + offset));
            stream.avail_in = uInt(take);
            offset += take;
        }
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = ChunkSize;
            status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that this call could make no progress, as when the previous
            // one used all input and filled the buffer exactly; the outer loop then supplies more.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw ECompressedFieldError(QStringLiteral("the data is not a valid compressed stream"));
            const qsizetype produced = ChunkSize - qsizetype(stream.avail_out);
            // Checked before appending, so a small stream that inflates hugely stops early; with a
            // limit of 100000, exactly 100000 bytes still pass.
            if (result.size() + produced > AMaxSize)
                throw ECompressedFieldError(QStringLiteral("the decompressed content exceeds %1 bytes").arg(AMaxSize));
            result.append(out, produced);
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    } while (status != Z_STREAM_END);
    return result;
}

void TCompressedField::LoadFromBytes(TField& AField, const QByteArray& AContent)
{
    if (!AContent.isEmpty() && IsCompressed(AField))
        AField.SetAsBytes(Compress(AContent));
    else
        AField.SetAsBytes(AContent);
}

QByteArray TCompressedField::SaveToBytes(const TField& AField)
{
    return PlainContent(AField);
}

void TCompressedField::LoadFromStream(TField& AField, QIODevice& AStream)
{
    LoadFromBytes(AField, ReadWhole(AStream));
}

void TCompressedField::LoadFromFile(TField& AField, const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::ForFile(AFileName, file.errorString());
    LoadFromStream(AField, file);
}

void TCompressedField::SaveToStream(const TField& AField, QIODevice& AStream)
{
    const QByteArray content = PlainContent(AField);
    if (AStream.write(content) != content.size())
        throw EInOutError(QStringLiteral("Stream write error"));
}

void TCompressedField::SaveToFile(const TField& AField, const QString& AFileName)
{
    const QByteArray content = PlainContent(AField);
    QSaveFile file(AFileName);
    // The tests run in order, so commit(), which puts the new file in place of the old one, is
    // reached only after a complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw EFCreateError::ForFile(AFileName, file.errorString());
}

void TCompressedField::AssignTo(const TField& ASource, TField& ADest)
{
    // With equal flags the stored bytes already suit the destination, so nothing is inflated and
    // the size limit plays no part.
    if (IsCompressed(ASource) == IsCompressed(ADest)) {
        ADest.SetValue(ASource.Value());
        return;
    }
    LoadFromBytes(ADest, PlainContent(ASource));
}

bool TCompressedField::SameValue(const TField& AField1, const TField& AField2)
{
    return PlainContent(AField1) == PlainContent(AField2);
}

bool TCompressedField::CompressField(TField& AField)
{
    TField* flag = FlagField(AField);
    if (!flag || (!flag->IsNull() && flag->AsBoolean()))
        return false;
    // Read while the flag is still off: once it is set, PlainContent would try to inflate these
    // plain bytes.
    const QByteArray content = PlainContent(AField);
    flag->SetAsBoolean(true);
    LoadFromBytes(AField, content);
    return true;
}
