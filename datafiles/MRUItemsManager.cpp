#include "MRUItemsManager.h"

#include "AppInfo.h"
#include "Exception.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString KindFile(const QString& AKind)
{
    return TAppInfo::MRUItemsPath() + AKind + QStringLiteral(".txt");
}

} // namespace

void TMRUItemsManager::Load(const QString& AKind, QStringList& AItems)
{
    AItems.clear();
    QFile file(KindFile(AKind));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            AItems << line;
    }
}

void TMRUItemsManager::Save(const QString& AKind, const QStringList& AItems, bool AClearExisting)
{
    const QString fileName = KindFile(AKind);
    QStringList items;
    if (!AClearExisting && QFile::exists(fileName)) {
        Load(AKind, items);
        for (const QString& item : AItems) {
            if (!items.contains(item))
                items << item;
        }
    } else {
        items = AItems;
    }
    QByteArray content;
    for (const QString& item : items) {
        // One entry a line: a line break inside an entry would make two.
        if (item.isEmpty() || item.contains(QLatin1Char('\n')) || item.contains(QLatin1Char('\r')))
            continue;
        content += item.toUtf8() + "\r\n";
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw EFCreateError::ForFile(fileName, file.errorString());
}
