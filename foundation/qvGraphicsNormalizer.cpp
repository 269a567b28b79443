/*
 * Decodes pictures, scales them down to given limits and encodes them again as JPEG or PNG. A
 * TqvGraphic carries the decoded image, the format name and the encoded bytes together, and these
 * three have to describe the same picture. The file version of Normalize loads such a graphic,
 * hands it to the in-memory version and writes out whatever bytes it then holds, new or original.
 */
#include "qvGraphicsNormalizer.h"

#include "qvErrorReport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace {

// Brings both spellings of JPEG to the one that IsJpeg compares with; otherwise a fitting JPEG
// could be encoded again for nothing.
QByteArray NormalFormatName(QByteArray AFormat)
{
    AFormat = AFormat.toLower();
    if (AFormat == "jpg")
        return QByteArrayLiteral("jpeg");
    return AFormat;
}

QByteArray Encode(const QImage& AImage, const char* AFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, AFormat);
    if (!writer.write(AImage))
        throw EInvalidGraphic(writer.errorString());
    return bytes;
}

} // namespace

TqvGraphic TqvGraphic::FromData(const QByteArray& AData)
{
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    TqvGraphic graphic;
    // The format is asked for before read() consumes the buffer.
    graphic.Format = NormalFormatName(reader.format());
    graphic.Image = reader.read();
    if (graphic.Image.isNull())
        throw EInvalidGraphic(reader.errorString());
    // The original bytes are kept so that an unchanged picture can be written out without another
    // lossy encoding.
    graphic.Data = AData;
    return graphic;
}

TqvGraphic TqvGraphic::LoadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return FromData(file.readAll());
}

QSize TGraphicNormalizer::NewSize(int32_t AWidth, int32_t AHeight, int32_t AMaxWidth, int32_t AMaxHeight)
{
    // the arithmetic of the stored pictures: extended precision, truncated
    long double width = AWidth;
    long double height = AHeight;
    if (AMaxWidth > 0 && AWidth > AMaxWidth) {
        height = std::trunc(static_cast<long double>(AMaxWidth) / AWidth * AHeight);
        width = AMaxWidth;
    }
    // Tests the height already scaled by the first step. With limits of 1024, 2048 x 4096 first
    // becomes 1024 x 2048 and then 512 x 1024.
    if (AMaxHeight > 0 && height > AMaxHeight) {
        width = std::trunc(static_cast<long double>(AMaxHeight) / height * width);
        height = AMaxHeight;
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

TNormalizeResult TGraphicNormalizer::Normalize(TqvGraphic& AGraphic, int32_t AMaxWidth, int32_t AMaxHeight)
{
    const int32_t w = AGraphic.Image.width();
    const int32_t h = AGraphic.Image.height();
    if (AGraphic.Image.isNull() || w <= 0 || h <= 0 || (AMaxWidth <= 0 && AMaxHeight <= 0))
        return TNormalizeResult::nrUnchanged;
    const QSize size = NewSize(w, h, AMaxWidth, AMaxHeight);
    // A picture in another format goes on even when it fits, and is converted at its own size.
    if (size == QSize(w, h) && (AGraphic.IsJpeg() || AGraphic.IsPng()))
        return TNormalizeResult::nrUnchanged;
    try {
        // Truncation can leave a side of 0: 5000 x 2 under a width limit of 1024 gives height 0.
        // Throwing here sends the case through the same report as a failed encoding.
        if (size.width() <= 0 || size.height() <= 0)
            throw EInvalidGraphic(QStringLiteral("The picture would have no pixels."));
        const bool png = AGraphic.IsPng();
        // PNG keeps its transparency; JPEG has none, so it is laid on white
        QImage bitmap(size, png && AGraphic.Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (bitmap.isNull())
            throw EInvalidGraphic(
                QStringLiteral("No memory for a picture of %1 x %2.").arg(size.width()).arg(size.height()));
        // A new QImage holds undefined pixels, and the picture is blended over them, so the ground
        // has to be filled first.
        bitmap.fill(bitmap.hasAlphaChannel() ? Qt::transparent : Qt::white);
        {
            // The inner block ends the painter before the bitmap is encoded and shared with the
            // result.
            QPainter painter(&bitmap);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), size), AGraphic.Image);
        }
        // Built apart and moved into AGraphic only after Encode has succeeded, so a failure leaves
        // the caller's picture whole.
        TqvGraphic result;
        result.Format = png ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
        result.Data = Encode(bitmap, result.Format.constData());
        result.Image = bitmap;
        AGraphic = std::move(result);
        return TNormalizeResult::nrNewPicture;
    } catch (const std::exception&) {
        ReportHandledError(QStringLiteral("normalising a picture"));
        return TNormalizeResult::nrUnchanged;
    }
}

void TGraphicNormalizer::Normalize(const QString& AFileName, QIODevice& AStream, TGraphicType& AGraphicType,
                                   int32_t AMaxWidth, int32_t AMaxHeight)
{
    TqvGraphic graphic = TqvGraphic::LoadFromFile(AFileName);
    // The result is not needed: after a failure the graphic still holds the loaded bytes, and
    // those are written instead.
    Normalize(graphic, AMaxWidth, AMaxHeight);
    if (AStream.write(graphic.Data) != graphic.Data.size())
        throw EInOutError(QStringLiteral("The picture could not be written. %1").arg(AStream.errorString()));
    // Set only after the full write. gtAuto comes out, for example, for a BMP when no limit is
    // set, since it is then passed on unconverted.
    AGraphicType = graphic.IsJpeg()  ? TGraphicType::gtJpeg
                   : graphic.IsPng() ? TGraphicType::gtPng
                                     : TGraphicType::gtAuto;
}
