#pragma once

// A list of pictures of one size, each at a fixed index under a name. The
// pictures come from the desktop's icon theme by each entry's theme name; an
// entry the theme lacks is an empty (transparent) picture, so indexes never
// shift.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

struct TqvImageListEntry {
    QString Name;      // the entry's name in the program
    QString ThemeName; // the icon theme's name of the picture (may be empty)
};

class TqvImageList : public QObject {
    Q_OBJECT
public:
    TqvImageList(QObject* AOwner, const QString& AName, QSize ASize, const QList<TqvImageListEntry>& AEntries);

    QSize ImageSize() const { return FSize; }
    int Count() const { return static_cast<int>(FNames.size()); }
    QString Name(int AIndex) const { return FNames.value(AIndex); }
    // The index of a name, -1 when none.
    int IndexOf(const QString& AName) const { return static_cast<int>(FNames.indexOf(AName)); }
    // An empty picture for an index outside the list (-1 means no picture).
    QPixmap Image(int AIndex) const;
    QIcon Icon(int AIndex) const;
    // Puts a picture of the program's own at an index of the list (scaled to
    // the list's size when it has another); an index outside is ignored.
    void SetImage(int AIndex, const QPixmap& AImage);

private:
    QSize FSize;
    QStringList FNames;
    QList<QPixmap> FImages;
};
