// The recently used lists: one UTF-8 file per list type in the recently-used
// folder, merged without regard to case, replaced whole.

#include "AppInfo.h"
#include "Exception.h"
#include "MRUItemsManager.h"
#include "OptionsTestSupport.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <functional>

namespace {

class MRUItemsManagerTest : public TInstallationTest {
protected:
    // The type name is also the stem of the file name, so "Companies" is kept in Companies.txt in
    // the recently-used folder.
    static QString FileOf(const QString& AType) { return TAppInfo::MRUItemsPath() + AType + QStringLiteral(".txt"); }
    // The list handed in already holds an entry. A load that appended to it, or returned early and
    // left it untouched, would give back "left over", so an expected empty list also proves that
    // loading clears the list.
    static QStringList Loaded(const QString& AType)
    {
        QStringList items{QStringLiteral("left over")};
        TMRUItemsManager::LoadMRUItems(AType, items);
        return items;
    }
};

} // namespace

// Guards against two types sharing a file, or a load and a save that belong to different types.
TEST_F(MRUItemsManagerTest, EveryTypedPairKeepsItsOwnFile)
{
    using TLoad = std::function<void(QStringList&)>;
    using TSave = std::function<void(const QStringList&, bool)>;
    const struct {
        // Serves both as the expected file name and as the text of the first entry saved.
        const char* Type;
        TLoad Load;
        TSave Save;
    } types[] = {
        {"Companies", &TMRUItemsManager::LoadMRUCompanies, &TMRUItemsManager::SaveMRUCompanies},
        {"Departments", &TMRUItemsManager::LoadMRUDepartments, &TMRUItemsManager::SaveMRUDepartments},
        {"Salutations", &TMRUItemsManager::LoadMRUSalutations, &TMRUItemsManager::SaveMRUSalutations},
        {"WorkPositions", &TMRUItemsManager::LoadMRUWorkPositions, &TMRUItemsManager::SaveMRUWorkPositions},
        {"Locations", &TMRUItemsManager::LoadMRULocations, &TMRUItemsManager::SaveMRULocations},
        {"SoundFiles", &TMRUItemsManager::LoadMRUSoundFiles, &TMRUItemsManager::SaveMRUSoundFiles},
        {"FindTexts", &TMRUItemsManager::LoadMRUFindTexts, &TMRUItemsManager::SaveMRUFindTexts},
        {"Servers", &TMRUItemsManager::LoadMRUServers, &TMRUItemsManager::SaveMRUServers},
        {"DatabaseFiles", &TMRUItemsManager::LoadMRUDatabaseFiles, &TMRUItemsManager::SaveMRUDatabaseFiles},
        {"Usernames", &TMRUItemsManager::LoadMRUUsernames, &TMRUItemsManager::SaveMRUUsernames},
        {"ServerIDs", &TMRUItemsManager::LoadMRUServerIDs, &TMRUItemsManager::SaveMRUServerIDs},
        {"CloudUsernames", &TMRUItemsManager::LoadMRUCloudUsernames, &TMRUItemsManager::SaveMRUCloudUsernames},
        {"CloudAccountIDs", &TMRUItemsManager::LoadMRUCloudAccountIDs, &TMRUItemsManager::SaveMRUCloudAccountIDs},
    };
    // Every type is saved before the first one is read. A save that went to another type's file
    // would therefore have spoiled that file by the time the second loop looks at it.
    for (const auto& t : types) {
        const QString type = QString::fromLatin1(t.Type);
        // The first entry differs from type to type, which shows whose list a file holds; the
        // umlaut shows the encoding.
        t.Save({type + QStringLiteral(" 1"), QStringLiteral("Zürich")}, false);
    }
    for (const auto& t : types) {
        SCOPED_TRACE(t.Type);
        const QString type = QString::fromLatin1(t.Type);
        // The comparison is by bytes: no byte order mark, ü as the two bytes C3 BC, and CR LF
        // after each entry including the last.
        EXPECT_EQ(ReadWholeFile(FileOf(type)), type.toUtf8() + " 1\r\nZ\xC3\xBCrich\r\n");
        QStringList items;
        t.Load(items);
        EXPECT_EQ(items, (QStringList{type + QStringLiteral(" 1"), QStringLiteral("Zürich")}));
        EXPECT_TRUE(TMRUItemsManager::ContainsMRUItems(type));
    }
    // Thirteen types give exactly thirteen files, so no temporary file is left behind by the saves
    // either.
    EXPECT_EQ(QDir(TAppInfo::MRUItemsPath()).entryList(QDir::Files).size(), std::size(types));
}

TEST_F(MRUItemsManagerTest, SavingMergesWithoutRegardToCaseOrReplaces)
{
    const QString type = QStringLiteral("Companies");
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("acme"), QStringLiteral("Globex")}, false);
    // The exact bytes are kept, so that even a rewrite in the newer spelling would be noticed.
    const QByteArray before = ReadWholeFile(FileOf(type));

    // the same names in other letter case leave the file's entries alone
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("ACME"), QStringLiteral("globex")}, false);
    // The spelling stored first wins: "acme" is not turned into "ACME".
    EXPECT_EQ(ReadWholeFile(FileOf(type)), before);

    // new entries are appended in order; only the stored ones are looked up
    TMRUItemsManager::SaveMRUCompanies(
        {QStringLiteral("Initech"), QStringLiteral("Acme"), QStringLiteral("Umbrella"), QStringLiteral("UMBRELLA")},
        false);
    // "Acme" finds the stored "acme" and is dropped. "Umbrella" and "UMBRELLA" both go in, because
    // neither was in the file when the save began and the new entries are not compared with each
    // other.
    EXPECT_EQ(Loaded(type), (QStringList{"acme", "Globex", "Initech", "Umbrella", "UMBRELLA"}));

    // clearing what exists replaces it
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("Hooli")}, true);
    // With true as the last argument the five stored entries are not merged but dropped.
    EXPECT_EQ(Loaded(type), QStringList{"Hooli"});
    TMRUItemsManager::SaveMRUCompanies({}, true);
    // Saving an empty list with replacement is a valid way to empty a type, and it then counts as
    // containing nothing.
    EXPECT_EQ(Loaded(type), QStringList());
    EXPECT_FALSE(TMRUItemsManager::ContainsMRUItems(type));
}

// An entry takes one line of the file, so a break kept inside it would come back as two entries.
TEST_F(MRUItemsManagerTest, ALineBreakInAnEntryBecomesABlank)
{
    const QString type = QStringLiteral("Locations");
    // CR and LF are replaced one by one: "\r\n" gives two blanks in "Room 1  Building 2", the
    // single "\n" gives one in "Hall 3".
    TMRUItemsManager::SaveMRULocations({QStringLiteral("Room 1\r\nBuilding 2"), QStringLiteral("Hall\n3")}, true);
    // "hall 3" matches the stored form of "Hall\n3", so only "Roof top" is added. A lone CR counts
    // as a break too.
    TMRUItemsManager::SaveMRULocations({QStringLiteral("hall 3"), QStringLiteral("Roof\rtop")}, false);
    EXPECT_EQ(Loaded(type), (QStringList{"Room 1  Building 2", "Hall 3", "Roof top"}));
    EXPECT_EQ(ReadWholeFile(FileOf(type)), QByteArray("Room 1  Building 2\r\nHall 3\r\nRoof top\r\n"));
}

TEST_F(MRUItemsManagerTest, AfterClearingNothingIsContained)
{
    const QString type = QStringLiteral("FindTexts");
    EXPECT_FALSE(TMRUItemsManager::ContainsMRUItems(type));
    TMRUItemsManager::ClearMRUItems(type); // nothing to delete is fine
    TMRUItemsManager::SaveMRUFindTexts({QStringLiteral("invoice")}, false);
    EXPECT_TRUE(TMRUItemsManager::ContainsMRUItems(type));
    TMRUItemsManager::ClearMRUItems(type);
    // Clearing deletes the file instead of leaving an empty one.
    EXPECT_FALSE(QFileInfo::exists(FileOf(type)));
    EXPECT_FALSE(TMRUItemsManager::ContainsMRUItems(type));
    EXPECT_EQ(Loaded(type), QStringList());
    // a file that cannot be deleted says so
    ASSERT_TRUE(QDir().mkpath(FileOf(type) + QStringLiteral("/inside")));
    // The file's place is now taken by a folder that is not empty, which cannot be deleted as a
    // file; the failure must reach the caller.
    EXPECT_THROW(TMRUItemsManager::ClearMRUItems(type), EInOutError);
}

// Reading and writing treat failure differently: a load answers with an empty list, a save throws
// and leaves what was there.
TEST_F(MRUItemsManagerTest, AnUnreadableFileLoadsEmptyAndAFailedWriteKeepsTheOldFile)
{
    const QString type = QStringLiteral("SoundFiles");
    // A folder in the file's place cannot be read, nor written over.
    ASSERT_TRUE(QDir().mkpath(FileOf(type)));
    EXPECT_EQ(Loaded(type), QStringList());
    EXPECT_FALSE(TMRUItemsManager::ContainsMRUItems(type));
    // Merging and replacing must both fail, since they end in the same kind of write.
    EXPECT_THROW(TMRUItemsManager::SaveMRUSoundFiles({QStringLiteral("bell.wav")}, false), EFCreateError);
    EXPECT_THROW(TMRUItemsManager::SaveMRUSoundFiles({QStringLiteral("bell.wav")}, true), EFCreateError);
    EXPECT_TRUE(QFileInfo(FileOf(type)).isDir());

    // A stored list whose replacement cannot be made stays whole: the folder
    // cannot be written (for everyone but root), or the temporary name it
    // needs is too long for the file system.
    const QString longType = QString(250, QLatin1Char('L'));
    // The name has 250 + 4 = 254 characters, just within the usual limit of 255, so the file
    // itself can be made while a longer temporary name beside it cannot.
    WriteFileAt(FileOf(longType), "kept\r\n");
    QStringList targets{longType};
    // Root may write whatever the permission bits say, so this case would not fail for root and is
    // left out.
    if (::geteuid() != 0) {
        // Has to be saved before the folder loses its write permission.
        TMRUItemsManager::SaveMRUItems(QStringLiteral("Servers"), {QStringLiteral("kept")}, true);
        targets << QStringLiteral("Servers");
        ASSERT_TRUE(QFile::setPermissions(TAppInfo::MRUItemsPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    for (const QString& target : targets) {
        SCOPED_TRACE(target.left(10).toStdString());
        const QByteArray before = ReadWholeFile(FileOf(target));
        // Makes sure there is a list to lose; otherwise the comparison after the failed saves
        // would prove nothing.
        ASSERT_EQ(before, QByteArray("kept\r\n"));
        EXPECT_THROW(TMRUItemsManager::SaveMRUItems(target, {QStringLiteral("new")}, false), EFCreateError);
        EXPECT_THROW(TMRUItemsManager::SaveMRUItems(target, {QStringLiteral("new")}, true), EFCreateError);
        EXPECT_EQ(ReadWholeFile(FileOf(target)), before);
    }
    // Without the write permission back, the files in the folder could not be removed afterwards.
    QFile::setPermissions(TAppInfo::MRUItemsPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
