// The links of a record (its groups and contacts) on a file served by a real
// Firebird server, saved by two clients that loaded the record before either
// saved: each save writes the change its user made since the load against
// what is stored, so neither undoes the other's links. And a save refused
// while another client's save of the record is under way says so in the
// program's words, keeps the user's edits, and the next save stores them.

#include "ContactPhotos.h"
#include "ContactTestSupport.h"
#include "InfoObjectMapper.h"
#include "RecordKindsTestSupport.h"
#include "ServedFileScope.h"
#include "XoMultiLang.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class SharedLinksServerTest : public TRecordModelFileTest {
protected:
    // Groups of notes 110 to 114, contacts 20 to 24, and the note 30 in the
    // groups 110 and 111 with the contacts 20 and 21; then the file is served
    // and the program logged in as ALICE.
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        for (int32_t id = 110; id <= 114; ++id)
            InsertFolder(id, QStringLiteral("Group %1").arg(id));
        for (int32_t id = 20; id <= 24; ++id)
            InsertContact(id, QStringLiteral("Contact %1").arg(id));
        InsertNote(NoteKey, QStringLiteral("Plan"));
        Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 30, 110)"),
              QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 30, 111)"),
              QStringLiteral("INSERT INTO T_InfoContact VALUES (5, 30, 20)"),
              QStringLiteral("INSERT INTO T_InfoContact VALUES (5, 30, 21)"),
              QStringLiteral("UPDATE T_Note SET C_Folders = '110,111', C_Contacts = 'Contact 20, Contact 21' WHERE "
                             "C_ID = 30")});
        const QString path = DBFile().FilePathName();
        DBFile().Close({}, false, false);
        FServed = std::make_unique<TServedFileScope>(path);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec(
            [](TqvFIBConnection& AAdmin) { TServedFileScope::AddStandardUser(AAdmin, 2, QStringLiteral("ALICE")); });
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("ALICE")));
    }
    void TearDown() override
    {
        FServed.reset();
        TRecordModelFileTest::TearDown();
    }

    // What the administrator reads: the keys of the first column, sorted.
    QList<int32_t> AdminKeys(const QString& ASQL) const
    {
        QList<int32_t> keys;
        for (const QString& key : FServed->AdminColumn(ASQL))
            keys << key.toInt();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    QString AdminText(const QString& ASQL) const { return FServed->AdminColumn(ASQL).value(0); }
    QList<int32_t> StoredGroups() const
    {
        return AdminKeys(
            QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 30"));
    }
    QList<int32_t> StoredContacts() const
    {
        return AdminKeys(
            QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = 30"));
    }
    static QList<int32_t> Sorted(QList<int32_t> AKeys)
    {
        std::sort(AKeys.begin(), AKeys.end());
        return AKeys;
    }
    // The note as a client loads it, with both link lists read.
    static TDomainObjectPtr<TTestNote> Load()
    {
        TDomainObjectPtr<TTestNote> note = TTestNote::Create(NoteKey, false);
        note->Contacts();
        note->Folders();
        return note;
    }

    static constexpr int32_t NoteKey = 30;
    std::unique_ptr<TServedFileScope> FServed;
};

using TChange = std::function<void(TTestNote&)>;

TChange AddGroup(int32_t AID)
{
    return [AID](TTestNote& ANote) { ANote.Folders()->Add(AID); };
}
TChange RemoveGroup(int32_t AID)
{
    return [AID](TTestNote& ANote) { ANote.Folders()->DeleteByID(AID); };
}
TChange AddContact(int32_t AID)
{
    return [AID](TTestNote& ANote) { ANote.Contacts()->Add(AID, QStringLiteral("Contact %1").arg(AID)); };
}
TChange RemoveContact(int32_t AID)
{
    return [AID](TTestNote& ANote) { ANote.Contacts()->DeleteByID(AID); };
}
TChange Rename()
{
    return [](TTestNote& ANote) { ANote.SetName(QStringLiteral("Renamed")); };
}
TChange Both(TChange AFirst, TChange ASecond)
{
    return [AFirst, ASecond](TTestNote& ANote) {
        AFirst(ANote);
        ASecond(ANote);
    };
}

// Two clients load the note; the first changes its links and saves; the
// second, from its earlier load, changes them too and saves on an attachment
// of its own. Each change stays: what either added is there, what either
// removed is gone, and the row's texts of the links say the same. A record
// that both changes together would leave in no group is in the notes' default
// group, as a user who takes the last group away leaves it.
TEST_F(SharedLinksServerTest, TwoClientsSavingFromEarlierLoadsKeepEachOthersLinks)
{
    const QList<int32_t> defaultGroup =
        AdminKeys(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = 5 AND C_IsDefault = 1"));
    ASSERT_EQ(defaultGroup.size(), 1);
    const struct {
        const char* Name;
        TChange First;
        TChange Second;
        QList<int32_t> Groups;
        QList<int32_t> Contacts;
        // Which lists the second client changed (and so reads back as saved).
        bool SecondGroups = true;
        bool SecondContacts = true;
    } cases[] = {
        {"each adds a group", AddGroup(112), AddGroup(113), {110, 111, 112, 113}, {20, 21}},
        {"the first removes a group, the second adds one", RemoveGroup(110), AddGroup(113), {111, 113}, {20, 21}},
        {"the first adds a group, the second removes one", AddGroup(112), RemoveGroup(111), {110, 112}, {20, 21}},
        {"each removes another group", RemoveGroup(110), RemoveGroup(111), defaultGroup, {20, 21}},
        {"both add the same group", AddGroup(112), AddGroup(112), {110, 111, 112}, {20, 21}},
        {"the first removes a group, the second only renames the note",
         RemoveGroup(110),
         Rename(),
         {111},
         {20, 21},
         false,
         false},
        {"each adds a contact", AddContact(22), AddContact(23), {110, 111}, {20, 21, 22, 23}},
        {"the first removes a contact, the second adds one", RemoveContact(20), AddContact(23), {110, 111}, {21, 23}},
        {"the first adds a contact, the second removes one", AddContact(22), RemoveContact(21), {110, 111}, {20, 22}},
        {"the first changes the groups, the second the contacts",
         Both(AddGroup(112), RemoveGroup(110)),
         Both(AddContact(24), RemoveContact(20)),
         {111, 112},
         {21, 24},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<TTestNote> first = Load();
        TDomainObjectPtr<TTestNote> second = Load();
        c.First(*first);
        first->Save();
        c.Second(*second);
        const QString refused = OnSecondClient([&] { second->Save(); });
        ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();

        EXPECT_EQ(StoredGroups(), c.Groups);
        EXPECT_EQ(StoredContacts(), c.Contacts);
        // The row's texts of the links say the same.
        QList<int32_t> folders;
        for (const QString& key : AdminText(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = 30"))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts))
            folders << key.toInt();
        EXPECT_EQ(Sorted(folders), c.Groups);
        QStringList contacts;
        for (int32_t id : c.Contacts)
            contacts << QStringLiteral("Contact %1").arg(id);
        QStringList names = AdminText(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = 30"))
                                .split(QStringLiteral(", "), Qt::SkipEmptyParts);
        names.sort();
        EXPECT_EQ(names, contacts);
        // The second client's record shows the lists it saved as they are stored.
        if (c.SecondGroups) {
            EXPECT_EQ(Sorted(second->Folders()->IDs()), c.Groups);
        }
        if (c.SecondContacts) {
            EXPECT_EQ(Sorted(second->Contacts()->IDs()), c.Contacts);
        }

        // The next case starts from the note as it was.
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            for (const char* statement :
                 {"DELETE FROM T_InfoFolder WHERE C_InfoID = 30", "DELETE FROM T_InfoContact WHERE C_InfoID = 30",
                  "INSERT INTO T_InfoFolder VALUES (5, 30, 110)", "INSERT INTO T_InfoFolder VALUES (5, 30, 111)",
                  "INSERT INTO T_InfoContact VALUES (5, 30, 20)", "INSERT INTO T_InfoContact VALUES (5, 30, 21)",
                  "UPDATE T_Note SET C_Title = 'Plan', C_Folders = '110,111', C_Contacts = 'Contact 20, Contact 21' "
                  "WHERE C_ID = 30"})
                AAdmin.ExecuteNonQueryInTrans(QLatin1String(statement));
        });
    }
}

// A contact that another client put in the recycle bin after the note was
// loaded leaves the note's list when it is saved, but its link stays for a
// restore; the user's own change is written.
TEST_F(SharedLinksServerTest, ALinkToAContactPutInTheRecycleBinMeanwhileStaysForARestore)
{
    TDomainObjectPtr<TTestNote> note = Load();
    FServed->AdminExec([](TqvFIBConnection& AAdmin) {
        AAdmin.ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Contact SET C_DeletedFlag = 1 WHERE C_ID = 21"));
    });
    AddContact(23)(*note);
    note->Save();
    EXPECT_EQ(StoredContacts(), (QList<int32_t>{20, 21, 23}));
    EXPECT_EQ(Sorted(note->Contacts()->IDs()), (QList<int32_t>{20, 23}));
    EXPECT_EQ(AdminText(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = 30")),
              QStringLiteral("Contact 20, Contact 23"));
}

// A contact's photos, saved by two clients from loads made before either
// saved: each client's added photo stays in the list with its row, a photo
// one removed is gone with its row, and no row is left out of the list.
TEST_F(SharedLinksServerTest, TwoClientsSavingPhotosFromEarlierLoadsKeepEachOthersPhotos)
{
    const auto picture = [this](const QString& AName) {
        const QString path = FDir.FilePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PictureBytes(8, 8));
        return path;
    };
    const auto load = [] {
        TDomainObjectPtr<TContact> contact = TContact::Create(20, false);
        contact->Photos();
        return contact;
    };
    // The photos of the contact as stored: the file names of its list, each
    // checked against its row.
    const auto stored = [this] {
        TContactPhotos photos;
        photos.SetAsString(AdminText(QStringLiteral("SELECT C_Photos FROM T_Contact WHERE C_ID = 20")));
        QStringList names;
        QList<int32_t> keys;
        for (int i = 0; i < photos.Count(); ++i) {
            names << QFileInfo(photos[i]->PhotoFilePathName()).fileName();
            keys << photos[i]->Key();
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(AdminKeys(QStringLiteral("SELECT C_ID FROM T_ContactPhoto WHERE C_ContactID = 20")), keys)
            << "rows outside the list or entries without a row";
        names.sort();
        return names;
    };

    // Each adds a photo.
    TDomainObjectPtr<TContact> first = load();
    TDomainObjectPtr<TContact> second = load();
    first->Photos()->Add(picture(QStringLiteral("a.png")));
    first->Save();
    second->Photos()->Add(picture(QStringLiteral("b.png")));
    QString refused = OnSecondClient([&] { second->Save(); });
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(second->Photos()->Count(), 2);

    // One removes a photo, the other adds one.
    first = load();
    second = load();
    ASSERT_EQ(first->Photos()->Count(), 2);
    first->Photos()->Delete(
        QFileInfo(first->Photos()->GetPhoto(0)->PhotoFilePathName()).fileName() == QStringLiteral("a.png") ? 0 : 1);
    first->Save();
    second->Photos()->Add(picture(QStringLiteral("c.png")));
    refused = OnSecondClient([&] { second->Save(); });
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}));
}

// While the first client's save of the note is not committed, the second
// client's save is refused in the program's words; its record keeps every
// edit, and saving it again once the first is done stores them beside the
// first client's.
TEST_F(SharedLinksServerTest, ASaveRefusedWhileAnotherIsUnderWaySaysSoAndTheNextSaveStoresTheEdits)
{
    TDomainObjectPtr<TTestNote> first = Load();
    TDomainObjectPtr<TTestNote> second = Load();
    AddGroup(112)(*first);
    Both(Rename(), Both(AddGroup(113), AddContact(23)))(*second);
    QString refused;
    {
        TqvTransactionScope trans(*DBFile().Conn());
        first->Save();
        refused = OnSecondClient([&] { second->Save(); });
        trans.Commit();
    }
    EXPECT_EQ(refused, TXoRSStore::Sole()->RecordSavedByAnotherUser());
    EXPECT_TRUE(second->Modified());
    EXPECT_EQ(second->Name(), QStringLiteral("Renamed"));
    EXPECT_EQ(Sorted(second->Folders()->IDs()), (QList<int32_t>{110, 111, 113}));
    EXPECT_EQ(Sorted(second->Contacts()->IDs()), (QList<int32_t>{20, 21, 23}));
    EXPECT_EQ(StoredGroups(), (QList<int32_t>{110, 111, 112}));

    refused = OnSecondClient([&] { second->Save(); });
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(AdminText(QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = 30")), QStringLiteral("Renamed"));
    EXPECT_EQ(StoredGroups(), (QList<int32_t>{110, 111, 112, 113}));
    EXPECT_EQ(StoredContacts(), (QList<int32_t>{20, 21, 23}));
}

} // namespace
