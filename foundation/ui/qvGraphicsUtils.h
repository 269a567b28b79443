#pragma once

#include "Graphics.h"
#include "qvGradientBands.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <initializer_list>

class QPainter;
class QRect;

// Painting helpers, and the step between stored colours and Qt's colours.
class TGraphicsUtils {
public:
    // Fills ARect with a gradient of ASteps bands (see TqvGradientBands).
    static void DrawGradient(QPainter& APainter, TColor AFromColor, TColor AToColor, int ASteps, const QRect& ARect,
                             TqvGradientDirection ADirection);
    // A stored colour as Qt paints it: system colours come from APalette (the
    // application's palette when none is given); clNone is transparent and
    // clDefault invalid.
    static QColor ColorToQColor(TColor AColor);
    static QColor ColorToQColor(TColor AColor, const QPalette& APalette);
    // A Qt colour as a plain stored colour (the alpha channel is dropped).
    static TColor QColorToColor(const QColor& AColor);
    // A transparent picture of ASize that ADraw paints, antialiased, on a
    // grid of AGridSize units each way; none for an empty size.
    static QPixmap DrawGridPicture(QSize ASize, qreal AGridSize, const std::function<void(QPainter&)>& ADraw);
    // An icon of the square pictures ADraw paints at the sizes, each painted
    // once and kept in the application's picture cache (which goes with the
    // application) under AKey and its size.
    static QIcon DrawnIcon(const QString& AKey, std::initializer_list<int> ASizes,
                           const std::function<QPixmap(QSize)>& ADraw);
};
