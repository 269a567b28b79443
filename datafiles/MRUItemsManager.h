#pragma once

// The texts the user typed before in edit boxes of the program (companies,
// locations, find texts, servers, ...): one text file per list type
// ("<Type>.txt", UTF-8, one entry a line, in the order entries were first
// saved) in the recently-used folder of the user data folder. A save either
// writes the list over the file or keeps the stored entries and appends those
// the file lacks, compared without regard to letter case. A line break inside
// an entry becomes a blank, so every entry stays one line. Files are replaced
// whole through a temporary file.

#include <QString>
#include <QStringList>

#define XO_MRU_ITEMS_TYPE(AType)                                                                                       \
    static void LoadMRU##AType(QStringList& AItems)                                                                    \
    {                                                                                                                  \
        LoadMRUItems(QStringLiteral(#AType), AItems);                                                                  \
    }                                                                                                                  \
    static void SaveMRU##AType(const QStringList& AItems, bool AClearExisting)                                         \
    {                                                                                                                  \
        SaveMRUItems(QStringLiteral(#AType), AItems, AClearExisting);                                                  \
    }

class TMRUItemsManager {
public:
    TMRUItemsManager() = delete;

    // Clears AItems and loads the type's file when it exists; a file that
    // cannot be read leaves the list empty.
    static void LoadMRUItems(const QString& AItemType, QStringList& AItems);
    // Raises EFCreateError when the file cannot be written; the old file then
    // stays as it was.
    static void SaveMRUItems(const QString& AItemType, const QStringList& AItems, bool AClearExisting);
    // Deletes the type's file; raises EInOutError when it stays.
    static void ClearMRUItems(const QString& AItemType);
    // Whether loading the type gives at least one entry.
    static bool ContainsMRUItems(const QString& AItemType);
    // The type's file.
    static QString MRUItemsFile(const QString& AItemType);

    XO_MRU_ITEMS_TYPE(Companies)
    XO_MRU_ITEMS_TYPE(Departments)
    XO_MRU_ITEMS_TYPE(Salutations)
    XO_MRU_ITEMS_TYPE(WorkPositions)
    XO_MRU_ITEMS_TYPE(Locations)
    XO_MRU_ITEMS_TYPE(SoundFiles)
    XO_MRU_ITEMS_TYPE(FindTexts)
    XO_MRU_ITEMS_TYPE(Servers)
    XO_MRU_ITEMS_TYPE(DatabaseFiles)
    XO_MRU_ITEMS_TYPE(Usernames)
    XO_MRU_ITEMS_TYPE(ServerIDs)
    XO_MRU_ITEMS_TYPE(CloudUsernames)
    XO_MRU_ITEMS_TYPE(CloudAccountIDs)
};

#undef XO_MRU_ITEMS_TYPE
