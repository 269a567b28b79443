#include "BuiltInFiles.h"

#include <QFile>

QByteArray ReadBuiltInFile(const QString& APath, bool* AFound)
{
    QFile file(APath);
    const bool found = file.open(QIODevice::ReadOnly);
    if (AFound)
        *AFound = found;
    return found ? file.readAll() : QByteArray();
}
