#include "qvColorPicker.h"

#include "qvDialogs.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"

#include <QPainter>
#include <QPixmap>

TqvColorPicker::TqvColorPicker(QWidget* AParent) : QPushButton(AParent)
{
    TUIUtils::ConnectGuarded(this, &QPushButton::clicked, this, [this] { Pick(); });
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
    // the colour as a bar; its value (as red, green and blue) for the tip
    const QColor color = TGraphicsUtils::ColorToQColor(FColor);
    const QSize bar(48, 14);
    QPixmap swatch(bar);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, bar.width() - 1, bar.height() - 1);
    painter.end();
    setIconSize(bar);
    setIcon(QIcon(swatch));
    setText(QString());
    setToolTip(color.name().toUpper());
    setAccessibleName(color.name().toUpper());
}
