/*
 * Checks the shrinking of pictures to a maximum width and height and their conversion to a
 * storable format. NewSize holds the arithmetic, one Normalize form changes a graphic in place,
 * and the other reads a file and writes the result to a stream. Source pictures are encoded in
 * memory, and results are judged by the format detected in their bytes as well as by the reported
 * one. Failures fall into two kinds: a failed scaling is reported and leaves the graphic alone,
 * while a failed load throws.
 */
#include "qvGraphicsNormalizer.h"

#include "TestSupport.h"
#include "qvErrorReport.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(int AWidth, int AHeight, const char* AFormat)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT is needed here because ASSERT macros only work in functions returning void.
    EXPECT_TRUE(image.save(&buffer, AFormat));
    return bytes;
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray SmallGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                                                "01000002024401003b");

// Detects the format from the content alone, since the reader gets neither a file name nor a
// format hint.
QByteArray FormatOf(const QByteArray& ABytes)
{
    QBuffer buffer;
    // The data must be set before opening, because QBuffer ignores setData on an open buffer.
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// The sizes of the truncating rule.
TEST(GraphicNormalizer, NewSizeTruncates)
{
    // The width limit is applied first and the height limit then works on that result. Divisions
    // drop the fraction, and a limit of 0 is no limit.
    struct TCase {
        int W, H, MaxW, MaxH;
        QSize Expected;
    };
    const TCase cases[] = {
        {2048, 1536, 1024, 1024, {1024, 768}}, // width first
        {1000, 3000, 1024, 1024, {341, 1024}}, // 1000 x 1024 / 3000 = 341.33
        {3000, 1000, 1024, 0, {1024, 341}},    // no height limit
        {1000, 3000, 0, 1024, {341, 1024}},    // no width limit
        {800, 600, 1024, 1024, {800, 600}},    // fits
        {3000, 3000, 1000, 500, {500, 500}},   // both steps: 1000 x 1000, then the height
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.W).arg(c.H).toStdString());
        EXPECT_EQ(TGraphicNormalizer::NewSize(c.W, c.H, c.MaxW, c.MaxH), c.Expected);
    }
}

TEST(GraphicNormalizer, PicturesAreScaledOrConvertedByTheirFormat)
{
    // JPEG and PNG keep their format when scaled. BMP and GIF become JPEG even when they already
    // fit, so they count as new pictures with an unchanged size.
    struct TCase {
        const char* Name;
        QByteArray Data;
        TNormalizeResult Result;
        QSize Size;
        QByteArray Format;
    };
    const TCase cases[] = {
        {"large JPEG", Encoded(2048, 1536, "JPEG"), TNormalizeResult::nrNewPicture, {1024, 768}, "jpeg"},
        {"tall PNG", Encoded(1000, 3000, "PNG"), TNormalizeResult::nrNewPicture, {341, 1024}, "png"},
        {"JPEG that fits", Encoded(800, 600, "JPEG"), TNormalizeResult::nrUnchanged, {800, 600}, "jpeg"},
        {"BMP that fits", Encoded(800, 600, "BMP"), TNormalizeResult::nrNewPicture, {800, 600}, "jpeg"},
        {"GIF that fits", SmallGif, TNormalizeResult::nrNewPicture, {1, 1}, "jpeg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvGraphic graphic = TqvGraphic::FromData(c.Data);
        EXPECT_EQ(TGraphicNormalizer::Normalize(graphic, 1024, 1024), c.Result);
        EXPECT_EQ(graphic.Image.size(), c.Size);
        EXPECT_EQ(graphic.Format, c.Format);
        // the bytes are the picture in its format: the source's own when unchanged
        EXPECT_EQ(FormatOf(graphic.Data), c.Format);
        // A JPEG that fits must keep its exact bytes; encoding it again would lose quality.
        if (c.Result == TNormalizeResult::nrUnchanged) {
            EXPECT_EQ(graphic.Data, c.Data);
        }
    }
}

TEST(GraphicNormalizer, EmptyPicturesAndNoLimitsLeaveThePictureAsItWas)
{
    TqvGraphic empty; // width 0
    // The format is one that would otherwise call for conversion, which shows that the missing
    // image decides.
    empty.Format = "bmp";
    EXPECT_EQ(TGraphicNormalizer::Normalize(empty, 1024, 1024), TNormalizeResult::nrUnchanged);
    EXPECT_TRUE(empty.Image.isNull());

    TqvGraphic bmp = TqvGraphic::FromData(Encoded(2000, 100, "BMP"));
    // Zero and negative limits both mean none. With neither limit set even the BMP stays a BMP,
    // unlike the one above that fits within real limits.
    EXPECT_EQ(TGraphicNormalizer::Normalize(bmp, 0, -1), TNormalizeResult::nrUnchanged);
    EXPECT_EQ(bmp.Format, "bmp");
    EXPECT_EQ(bmp.Image.width(), 2000);
}

TEST(GraphicNormalizer, AFailedScalingLeavesThePictureAsItWas)
{
    // a limit that leaves no pixels: 5000 x 1 scaled to width 10 has height 0
    QStringList reported;
    // The handler captures a local list by reference, so the previous handler must be put back
    // before the test ends.
    const THandledErrorShower previous =
        SetHandledErrorShower([&](const QString& AWhere, const QString&) { reported << AWhere; });
    TqvGraphic graphic = TqvGraphic::FromData(Encoded(5000, 1, "PNG"));
    const QByteArray before = graphic.Data;
    // The height becomes 1 x 10 / 5000 = 0, so no picture can be made; the result is nrUnchanged
    // and not an exception.
    EXPECT_EQ(TGraphicNormalizer::Normalize(graphic, 10, 10), TNormalizeResult::nrUnchanged);
    SetHandledErrorShower(previous);
    EXPECT_EQ(graphic.Data, before);
    EXPECT_EQ(graphic.Image.size(), QSize(5000, 1));
    EXPECT_EQ(reported.size(), 1);
}

TEST(GraphicNormalizer, TheFileFormWritesTheResultAndItsType)
{
    TTestDir dir;
    struct TCase {
        const char* File;
        QByteArray Data;
        TGraphicType Type;
        QByteArray Format;
    };
    const TCase cases[] = {
        {"photo.png", Encoded(2000, 1000, "PNG"), TGraphicType::gtPng, "png"},
        {"small.gif", SmallGif, TGraphicType::gtJpeg, "jpeg"},
        {"fits.jpg", Encoded(640, 480, "JPEG"), TGraphicType::gtJpeg, "jpeg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        QByteArray out;
        QBuffer stream(&out);
        stream.open(QIODevice::WriteOnly);
        // Starting from gtAuto, which no case expects, proves that the call sets the type.
        TGraphicType type = TGraphicType::gtAuto;
        // The file is written while the arguments are evaluated, so it exists before Normalize
        // loads it.
        TGraphicNormalizer::Normalize(dir.WriteFile(QString::fromLatin1(c.File), c.Data), stream, type, 1024, 1024);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(FormatOf(out), c.Format);
    }
}

TEST(GraphicNormalizer, LoadErrorsReachTheCaller)
{
    TTestDir dir;
    QByteArray out;
    QBuffer stream(&out);
    stream.open(QIODevice::WriteOnly);
    TGraphicType type = TGraphicType::gtPng;
    EXPECT_THROW(TGraphicNormalizer::Normalize(dir.FilePath(QStringLiteral("missing.png")), stream, type, 10, 10),
                 EFOpenError);
    EXPECT_THROW(
        TGraphicNormalizer::Normalize(dir.WriteFile(QStringLiteral("bad.jpg"), "not a picture"), stream, type, 10, 10),
        EInvalidGraphic);
    // Both loads fail before any output, so the stream stays empty and the type keeps the value it
    // had on entry.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(type, TGraphicType::gtPng);
}

} // namespace
