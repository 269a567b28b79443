#pragma once

// The program's own picture of a record's attachments (a paperclip), painted
// when first asked for, so that every list shows it whatever icon theme and
// fonts the desktop has.

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The paperclip at the given size, on a transparent ground; a null picture
// for an empty size.
QPixmap DrawAttachmentPicture(QSize ASize);

// The paperclip as an icon for list rows (16 x 16 and 32 x 32 pictures, kept
// in the application's picture cache).
QIcon AttachmentIcon();
