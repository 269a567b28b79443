/*
 * Turns one text file per list type into a string list and back. Loading and the appending save
 * both parse through ReadItems, so empty lines and either kind of line ending are treated alike. A
 * save builds the complete new content in memory before it touches the disk. The class holds no
 * state: each call works from the file as it then stands.
 */
#include "MRUItemsManager.h"

#include "AppInfo.h"
#include "Exception.h"
#include "Format.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {

// Reads the file's entries; false when it exists but cannot be read.
bool ReadItems(const QString& AFileName, QStringList& AItems)
{
    AItems.clear();
    QFile file(AFileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // readAll has no failure result of its own, so the file's error state is asked afterwards; a
    // list from a partial read is dropped.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        AItems.clear();
        return false;
    }
    // The "\r\n" after the last entry leaves an empty last piece, which is skipped: "A\r\nB\r\n"
    // gives A and B.
    for (QString line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            AItems << line;
    }
    return true;
}

// An entry as one line: its line breaks become blanks.
QString OneLine(QString AItem)
{
    // A "\r\n" pair becomes two blanks, not one.
    AItem.replace(QLatin1Char('\r'), QLatin1Char(' '));
    AItem.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return AItem;
}

} // namespace

QString TMRUItemsManager::MRUItemsFile(const QString& AItemType)
{
    return TAppInfo::MRUItemsPath() + AItemType + QStringLiteral(".txt");
}

void TMRUItemsManager::LoadMRUItems(const QString& AItemType, QStringList& AItems)
{
    ReadItems(MRUItemsFile(AItemType), AItems);
}

void TMRUItemsManager::SaveMRUItems(const QString& AItemType, const QStringList& AItems, bool AClearExisting)
{
    const QString fileName = MRUItemsFile(AItemType);
    QStringList items;
    if (!AClearExisting && QFile::exists(fileName)) {
        // A file that cannot be read counts as empty.
        ReadItems(fileName, items);
        // Folded copies serve only the lookup: a stored "Acme" keeps "ACME" from being appended
        // and stays "Acme" itself.
        QSet<QString> stored;
        for (const QString& item : std::as_const(items))
            stored.insert(item.toCaseFolded());
        // Only the stored entries are looked up: two new entries that differ
        // in case are both appended.
        for (const QString& item : AItems) {
            const QString line = OneLine(item);
            if (!stored.contains(line.toCaseFolded()))
                items << line;
        }
    } else {
        for (const QString& item : AItems)
            items << OneLine(item);
    }
    QByteArray content;
    for (const QString& item : std::as_const(items))
        if (!item.isEmpty())
            content += item.toUtf8() + "\r\n";
    QSaveFile file(fileName);
    // The commit comes last because it is the step that replaces the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw EFCreateError::ForFile(fileName, file.errorString());
}

void TMRUItemsManager::ClearMRUItems(const QString& AItemType)
{
    const QString fileName = MRUItemsFile(AItemType);
    QFile file(fileName);
    // A missing file counts as cleared.
    if (file.exists() && !file.remove())
        throw EInOutError(Format(QStringLiteral("Cannot delete file \"%s\". %s"), fileName, file.errorString()));
}

bool TMRUItemsManager::ContainsMRUItems(const QString& AItemType)
{
    QStringList items;
    LoadMRUItems(AItemType, items);
    return !items.isEmpty();
}
