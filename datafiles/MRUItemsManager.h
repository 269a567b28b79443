#pragma once

// Recently used entries of the connect dialogs' edit boxes: one text file per
// kind ("<kind>.txt", one entry a line, UTF-8) in the MRU-items folder of the
// user data folder. A save either writes the list over the file or keeps the
// stored entries in their order and appends the entries the file lacks
// (compared as exact text). Files are replaced whole through a temporary file.

#include <QString>
#include <QStringList>

class TMRUItemsManager {
public:
    TMRUItemsManager() = delete;

    static void LoadMRUServerIDs(QStringList& AItems) { Load(QStringLiteral("ServerIDs"), AItems); }
    static void SaveMRUServerIDs(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("ServerIDs"), AItems, AClearExisting);
    }
    static void LoadMRUServers(QStringList& AItems) { Load(QStringLiteral("Servers"), AItems); }
    static void SaveMRUServers(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("Servers"), AItems, AClearExisting);
    }
    static void LoadMRUDatabaseFiles(QStringList& AItems) { Load(QStringLiteral("DatabaseFiles"), AItems); }
    static void SaveMRUDatabaseFiles(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("DatabaseFiles"), AItems, AClearExisting);
    }
    static void LoadMRUUsernames(QStringList& AItems) { Load(QStringLiteral("Usernames"), AItems); }
    static void SaveMRUUsernames(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("Usernames"), AItems, AClearExisting);
    }
    static void LoadMRUCloudAccountIDs(QStringList& AItems) { Load(QStringLiteral("CloudAccountIDs"), AItems); }
    static void SaveMRUCloudAccountIDs(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("CloudAccountIDs"), AItems, AClearExisting);
    }
    static void LoadMRUCloudUsernames(QStringList& AItems) { Load(QStringLiteral("CloudUsernames"), AItems); }
    static void SaveMRUCloudUsernames(const QStringList& AItems, bool AClearExisting)
    {
        Save(QStringLiteral("CloudUsernames"), AItems, AClearExisting);
    }

    // Clears AItems and loads the kind's file when it exists; a file that
    // cannot be read leaves the list empty.
    static void Load(const QString& AKind, QStringList& AItems);
    // Raises EFCreateError when the file cannot be written.
    static void Save(const QString& AKind, const QStringList& AItems, bool AClearExisting);
};
