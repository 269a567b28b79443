#include "qvColorPicker.h"

#include "qvDialogs.h"
#include "qvGraphicsUtils.h"

#include <QPainter>
#include <QPixmap>

TqvColorPicker::TqvColorPicker(QWidget* AParent) : QPushButton(AParent)
{
    connect(this, &QPushButton::clicked, this, [this] { Pick(); });
    UpdateLook();
}

void TqvColorPicker::SetColor(TColor AColor)
{
    if (AColor == FColor)
        return;
    FColor = AColor;
    UpdateLook();
    emit ColorChanged();
}

bool TqvColorPicker::Pick()
{
    TqvColorDialog dialog(this);
    dialog.SetColor(FColor);
    if (!dialog.Execute())
        return false;
    SetColor(dialog.Color());
    return true;
}

void TqvColorPicker::UpdateLook()
{
    QPixmap swatch(16, 16);
    swatch.fill(TGraphicsUtils::ColorToQColor(FColor));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 15);
    painter.end();
    setIcon(QIcon(swatch));
    setText(ColorToString(FColor));
}
