#pragma once

#include "Graphics.h"

#include <QIcon>
#include <QList>
#include <QObject>

// An image list of colour swatches.
class TqvColorImageList : public QObject {
    Q_OBJECT
public:
    explicit TqvColorImageList(QObject* AOwner = nullptr);
    // Adds a 16 x 16 swatch of the colour (black frame; the default colour and
    // none in the window colour) and answers its index. Every call adds one.
    int IndexOfColor(TColor AColor);
    int Count() const { return static_cast<int>(FImages.size()); }
    QPixmap Image(int AIndex) const { return FImages.value(AIndex); }
    QIcon Icon(int AIndex) const { return QIcon(FImages.value(AIndex)); }

private:
    QList<QPixmap> FImages;
};
