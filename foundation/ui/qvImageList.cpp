/*
 * Builds a fixed-size picture for each entry from the icon theme, with a transparent one where the
 * theme has none. Names and pictures are appended in step, so an index means the same entry in
 * both lists. Later replacements are brought to the same size, which lets users of the list lay
 * out cells without checking single pictures.
 */
#include "qvImageList.h"

#include <QPainter>

TqvImageList::TqvImageList(QObject* AOwner, const QString& AName, QSize ASize, const QList<TqvImageListEntry>& AEntries)
    : QObject(AOwner), FSize(ASize)
{
    setObjectName(AName);
    for (const TqvImageListEntry& entry : AEntries) {
        FNames << entry.Name;
        QPixmap image;
        if (!entry.ThemeName.isEmpty()) {
            const QIcon icon = QIcon::fromTheme(entry.ThemeName);
            if (!icon.isNull())
                image = icon.pixmap(ASize);
        }
        if (image.isNull() || image.size() != ASize) {
            QPixmap blank(ASize);
            blank.fill(Qt::transparent);
            if (!image.isNull()) {
                // a theme picture of another size is centred
                QPixmap scaled = image.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                blank = QPixmap(ASize);
                blank.fill(Qt::transparent);
                QPainter painter(&blank);
                // A 16 x 8 picture in a 16 x 16 list is drawn 4 pixels from the top.
                painter.drawPixmap((ASize.width() - scaled.width()) / 2, (ASize.height() - scaled.height()) / 2,
                                   scaled);
            }
            image = blank;
        }
        FImages << image;
    }
}

QPixmap TqvImageList::Image(int AIndex) const
{
    if (AIndex >= 0 && AIndex < FImages.size())
        return FImages.at(AIndex);
    QPixmap blank(FSize);
    blank.fill(Qt::transparent);
    return blank;
}

// Unlike Image, gives a null icon outside the list, not a transparent picture.
QIcon TqvImageList::Icon(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FImages.size())
        return QIcon();
    return QIcon(FImages.at(AIndex));
}

// A null picture clears the entry to transparent. Another size is stretched without keeping its
// proportions, unlike theme pictures. No signal is sent, so a widget showing the list needs a
// repaint.
void TqvImageList::SetImage(int AIndex, const QPixmap& AImage)
{
    if (AIndex < 0 || AIndex >= FImages.size())
        return;
    if (AImage.isNull() || AImage.size() == FSize) {
        FImages[AIndex] = AImage.isNull() ? Image(-1) : AImage;
        return;
    }
    FImages[AIndex] = AImage.scaled(FSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

#include "moc_qvImageList.cpp"
