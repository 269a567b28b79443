#pragma once

// The program's own pictures of the diary's weather and mood icons, painted
// at start-up, so that the shared picture lists show them whatever icon theme
// the desktop has (most themes have no pictures for moods like doubt or sigh).

#include "DiaryTypes.h"

#include <QPixmap>
#include <QSize>

// The picture of an icon kind at the given size, on a transparent ground; a
// null picture for dikGeneral (no icon) and for a value outside the kinds.
QPixmap DrawDiaryIconPicture(TDiaryIconKind AKind, QSize ASize);
