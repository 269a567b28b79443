#pragma once

// The program's own picture (an organizer: a blue binder with a calendar page
// and its rings), painted when first asked for, so that the title bars and
// the notification area show it whatever icon theme the desktop has (the
// program ships no picture file of its own).

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The picture at the given size, on a transparent ground; a null picture for
// an empty size.
QPixmap DrawProgramPicture(QSize ASize);

// The picture as the windows' and the tray's icon, at the sizes desktops ask
// for (16 to 256 pixels), kept in the application's picture cache.
QIcon ProgramIcon();
