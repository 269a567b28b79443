#pragma once

// Blob columns whose value may be kept zlib-compressed. For a blob field named N,
// the field "NIsCompressed" of the same row (found ignoring case) is the flag: the
// stored bytes are a zlib stream exactly when that field exists, is not null and
// is true; a missing flag, a null or false mean plain bytes. Empty content is
// always stored as zero bytes, uncompressed. Every read and write of such a column
// goes through this class, so callers see and supply plain content only.
//
// Stored content that does not inflate, or inflates beyond MaxContentSize, raises
// ECompressedFieldError: it is never handed out as if it were the content, so no
// caller writes it back.

#include "Exception.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class TField;

class ECompressedFieldError : public Exception {
public:
    using Exception::Exception;
};

class TCompressedField {
public:
    TCompressedField() = delete;

    // The companion flag field of a blob field, or nullptr when the row has none.
    static TField* FlagField(const TField& AField);
    // True when the row's flag says the stored bytes are compressed.
    static bool IsCompressed(const TField& AField);

    // Stores the stream's whole content (from position 0): compressed when it is
    // not empty and the row's flag is set, else as it is. The flag is not changed:
    // a caller that wants compression sets the flag first. The data set must be in
    // edit or insert state.
    static void LoadFromStream(TField& AField, QIODevice& AStream);
    // LoadFromStream of a file's content; EFOpenError when it cannot be read.
    static void LoadFromFile(TField& AField, const QString& AFileName);
    // Writes the plain content at the stream's position. Raises
    // ECompressedFieldError, writing nothing, when flagged content cannot be
    // decompressed.
    static void SaveToStream(const TField& AField, QIODevice& AStream);
    // Writes the plain content to the file, which is replaced whole or not at
    // all; nothing is written when the content cannot be decompressed.
    static void SaveToFile(const TField& AField, const QString& AFileName);

    // The same for content held in memory.
    static void LoadFromBytes(TField& AField, const QByteArray& AContent);
    static QByteArray SaveToBytes(const TField& AField);

    // Copies the content: the stored bytes as they are when both rows have the same
    // flag, else read plain and written anew, so the destination is compressed
    // exactly when its own flag is set.
    static void AssignTo(const TField& ASource, TField& ADest);
    // True when both plain contents have the same bytes.
    static bool SameValue(const TField& AField1, const TField& AField2);
    // Compresses a field whose flag is null or false: sets the flag and stores the
    // content compressed; True. False, changing nothing, when the row has no flag
    // or it is already set. The data set must be in edit or insert state.
    static bool CompressField(TField& AField);

    // zlib at the default level; empty input gives empty output.
    static QByteArray Compress(const QByteArray& AContent);
    // Inflates a zlib stream; raises ECompressedFieldError for data that is not
    // one (also a stream cut short) or whose content exceeds AMaxSize bytes.
    static QByteArray Decompress(const QByteArray& AStored, qint64 AMaxSize);

    // The largest content a stored value may inflate to (1 GiB unless set).
    static qint64 MaxContentSize();
    static void SetMaxContentSize(qint64 AValue);
};
