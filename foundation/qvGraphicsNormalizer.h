#pragma once

// Keeps pictures that enter the data file small: a picture larger than the
// limits is scaled down, keeping its proportions, and every picture ends up as
// JPEG, or as PNG when it was PNG. Pictures inserted into rich text and contact
// photos pass through it with the limits 1024 x 1024.

#include "Exception.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class QIODevice;

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Stored as its ordinal.
enum class TGraphicType { gtAuto, gtJpeg, gtPng };

// A picture: its image and the format it is in ("jpeg", "png", "bmp", "gif"...),
// with its encoded bytes when it was read from them or made by the normaliser.
struct TqvGraphic {
    QImage Image;
    QByteArray Format;
    QByteArray Data;

    // Reads a picture in any format the image readers know; EInvalidGraphic
    // when it cannot be read.
    static TqvGraphic FromData(const QByteArray& AData);
    // The same for a file; EFOpenError when it cannot be opened.
    static TqvGraphic LoadFromFile(const QString& AFileName);

    bool IsJpeg() const { return Format == "jpeg"; }
    bool IsPng() const { return Format == "png"; }
};

// What Normalize did.
enum class TNormalizeResult {
    nrUnchanged, // the picture was left as it was
    nrNewPicture // the picture was replaced by the scaled or converted one
};

class TGraphicNormalizer {
public:
    TGraphicNormalizer() = delete;

    // Scales the picture down to the limits (0 or less: no limit on that side)
    // and makes it JPEG, or PNG when it was PNG. Leaves it as it was when it is
    // empty, when neither limit is set, when it fits and is already JPEG or
    // PNG, or when scaling or encoding fails.
    static TNormalizeResult Normalize(TqvGraphic& AGraphic, int32_t AMaxWidth, int32_t AMaxHeight);
    // Loads the file, normalises it and writes the resulting picture in its own
    // format to the stream; AGraphicType tells gtJpeg or gtPng for a JPEG or
    // PNG result, else gtAuto. Load errors reach the caller (EFOpenError,
    // EInvalidGraphic).
    static void Normalize(const QString& AFileName, QIODevice& AStream, TGraphicType& AGraphicType, int32_t AMaxWidth,
                          int32_t AMaxHeight);

    // The size a picture of AWidth x AHeight takes under the limits: first the
    // width is brought to its limit, the height following (truncated), then
    // the height to its limit, the width following (truncated).
    static QSize NewSize(int32_t AWidth, int32_t AHeight, int32_t AMaxWidth, int32_t AMaxHeight);
};
