#pragma once

#include "Graphics.h"

#include <QFont>

// A font with the colour its text is drawn in, as the program keeps fonts.
struct TqvFont {
    QFont Font;
    TColor Color = clWindowText;
};
