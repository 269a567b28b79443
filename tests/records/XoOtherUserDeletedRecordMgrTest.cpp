// Records other users deleted, recycled or made private, in a shared file,
// and the same questions in a local file, which reads nothing.

#include "Folder.h"
#include "InfoTypes.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvDataChecker.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

namespace {

// Keeps the information boxes instead of showing them.
class TRecordingUI : public IqvDataFrameworkUI {
public:
    // ShowInfo is the one call that records anything; the others are inert, and a null control
    // means that none was found.
    QWidget* FindControlInTree(QWidget*, const QString&, TDataCheckOptions) override { return nullptr; }
    void FocusAndSelectAll(QWidget*) override {}
    void ShowInfo(const QString& AMessage) override { Messages << AMessage; }
    void PostEditValueOfActiveControl() override {}
    QStringList Messages;
};

// Installs the recording interface and puts the earlier one back.
class TScopedRecordingUI {
public:
    // Set hands back the interface that was installed before, which is kept for the destructor.
    TScopedRecordingUI() : FSaved(TqvDataFrameworkUI::Set(FUI)) {}
    // Runs on every way out of the test, including an early return from a failed ASSERT, so later
    // tests don't write into this recorder.
    ~TScopedRecordingUI() { TqvDataFrameworkUI::Set(FSaved); }
    QStringList& Messages() { return FUI->Messages; }

private:
    // Must stay declared before FSaved: members are initialised in declaration order, and FSaved's
    // initialiser already passes FUI to Set.
    std::shared_ptr<TRecordingUI> FUI = std::make_shared<TRecordingUI>();
    std::shared_ptr<IqvDataFrameworkUI> FSaved;
};

const QString OneGone = QStringLiteral("This item has been deleted by other user.");
const QString SomeGone = QStringLiteral("Some items have been deleted by other user.");

class XoOtherUserDeletedRecordMgrTest : public TRecordModelSharedFileTest {
protected:
    void SetUp() override
    {
        TRecordModelSharedFileTest::SetUp();
        // 80 public by Bob, 81 in the recycle bin, 82 Bob's private one.
        AdminExec({NoteInsertSQL(80, QStringLiteral("public"), false, false, 3),
                   NoteInsertSQL(81, QStringLiteral("recycled"), true, false, 3),
                   NoteInsertSQL(82, QStringLiteral("bobs"), false, true, 3)});
        // The tests ask as Alice, so a private note of Bob's counts as somebody else's.
        LoginAs(QStringLiteral("alice"));
        // Outside network mode the manager reports nothing as gone, and the tests below would be
        // checking the wrong behaviour.
        ASSERT_TRUE(DBFile().NetworkMode());
    }
    TDomainClass Note() const { return TTestNote::ClassType(); }
};

TEST_F(XoOtherUserDeletedRecordMgrTest, GoneMeansMissingRecycledOrPrivateToSomeoneElse)
{
    using M = TXoOtherUserDeletedRecordMgr;
    // Key 81 appears twice to show that the flag alone decides about a recycled note. 82 and 99
    // are gone even without it, and NullID, which stands for no record, is never gone.
    const struct {
        int32_t Key;
        bool CheckDeletedFlag;
        bool Gone;
    } cases[] = {
        {80, true, false}, {81, true, true},  {81, false, false},
        {82, false, true}, {99, false, true}, {NullID, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::RecordHasDeletedByOtherUser(Note(), c.Key, c.CheckDeletedFlag), c.Gone) << c.Key;
    // The answer keeps the order and the duplicates of the input: 80 and NullID drop out, and 81
    // is listed twice because it was asked twice.
    EXPECT_EQ(M::GetDeletedByOtherUserRecordIDs(Note(), {80, 81, 82, 99, NullID, 81}, true),
              TIntegerDynArray({81, 82, 99, 81}));

    // Bob makes his public note private: it is gone for Alice.
    {
        // A connection of Bob's own with its own transaction; the change has to be committed
        // before Alice's connection can see it.
        std::unique_ptr<TqvFIBConnection> bob = Attach(QStringLiteral("BOB"));
        TqvTransactionScope trans(*bob);
        bob->ExecuteNonQuery(QStringLiteral("UPDATE V_Note SET C_Private = 1 WHERE C_ID = 80"));
        trans.Commit();
    }
    auto note = TTestNote::Create(NullID, false);
    note->SetKey(80);
    // The same key with the same flag was not gone in the table above, so the answer changed
    // through Bob's update alone. This overload takes the key from the object.
    EXPECT_TRUE(M::RecordHasDeletedByOtherUser(note.get(), true));
    // Folders have no recycle bin.
    EXPECT_FALSE(M::RecordHasDeletedByOtherUser(TFolder::ClassType(), 1, false));
}

TEST_F(XoOtherUserDeletedRecordMgrTest, TheChecksTellTheUserOnceAndAbortWhenAsked)
{
    using M = TXoOtherUserDeletedRecordMgr;
    TScopedRecordingUI ui;
    // Aborting is asked for, but a record that is still there causes neither a message nor an
    // exception.
    M::CheckIfRecordDeletedByOtherUser(Note(), 80, true, true);
    EXPECT_TRUE(ui.Messages().isEmpty());
    // The last argument chooses between telling only and telling and then aborting; here the call
    // returns after the message.
    M::CheckIfRecordDeletedByOtherUser(Note(), 81, true, false);
    EXPECT_EQ(ui.Messages(), QStringList({OneGone}));
    // The message comes before the exception, so the count rises to 2 although the call throws.
    EXPECT_THROW(M::CheckIfRecordDeletedByOtherUser(Note(), 82, true, true), EAbort);
    EXPECT_EQ(ui.Messages().size(), 2);

    ui.Messages().clear();
    // Two of the three keys are gone, 81 and 82, yet there is one message for the whole list, in
    // the plural wording.
    M::CheckIfRecordsDeletedByOtherUser(Note(), {80, 81, 82}, true, false);
    EXPECT_EQ(ui.Messages(), QStringList({SomeGone}));
    EXPECT_THROW(M::CheckIfRecordsDeletedByOtherUser(Note(), TIntegerDynArray({99, 98}), true, true), EAbort);
    EXPECT_EQ(ui.Messages().size(), 2);
    // An empty list has nothing gone in it: no new message and no abort, even though one is asked
    // for.
    M::CheckIfRecordsDeletedByOtherUser(Note(), TIntegerDynArray(), true, true);
    EXPECT_EQ(ui.Messages().size(), 2);
}

TEST_F(XoOtherUserDeletedRecordMgrTest, FoldersAnotherUserDeletedGiveWayToTheDefaultFolder)
{
    // Of type 5, the type whose default folder is looked up below, and not a default itself, so
    // the replacement can't be mistaken for it.
    AdminExec({QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                              "C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (30, '2020-01-01', '2020-01-01', "
                              "'{00000000-0000-0000-0000-000000000030}', 5, 30, 'Shared', 0)")});
    auto note = TTestNote::Create(NullID, false);
    note->SetName(QStringLiteral("Alice's"));
    note->Folders()->Add(30);
    note->Contacts()->Add(99, QStringLiteral("Nobody"));
    // The folder still existed when it was added to the note and disappears before the save, as
    // when another user deletes it during editing.
    AdminExec({QStringLiteral("DELETE FROM T_Folder WHERE C_ID = 30")});
    note->Save();

    const int32_t defaultFolder = TInfoTypeMgr::Sole()->GetDefaultFolderID(5);
    // Stops here if there is no default folder, since the comparisons below would then mean
    // nothing.
    ASSERT_NE(defaultFolder, NullID);
    EXPECT_EQ(note->Folders()->IDs(), TIntegerDynArray({defaultFolder}));
    // Read through the administrator's connection, to show that the replacement reached the row
    // and not only the object's list.
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
              QString::number(defaultFolder));
    // The contact that is not there is dropped as well.
    EXPECT_EQ(note->Contacts()->Count(), 0);
    // A null column also converts to an empty string, so either form of "no contacts" passes.
    EXPECT_TRUE(AdminScalar(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = %1").arg(note->Key()))
                    .toString()
                    .isEmpty());
}

class XoOtherUserDeletedLocalFileTest : public TRecordModelFileTest {};

TEST_F(XoOtherUserDeletedLocalFileTest, ALocalFileReportsNothingGoneAndAsksNothing)
{
    using M = TXoOtherUserDeletedRecordMgr;
    TScopedRecordingUI ui;
    ASSERT_FALSE(DBFile().NetworkMode());
    // No note has this key. In a shared file a missing row counts as gone, as key 99 does above;
    // here it must not.
    EXPECT_FALSE(M::RecordHasDeletedByOtherUser(TTestNote::ClassType(), 12345, true));
    EXPECT_TRUE(M::GetDeletedByOtherUserRecordIDs(TTestNote::ClassType(), {1, 2, 3}, true).isEmpty());
    // Aborting is asked for in both calls, so a wrong answer would end the test with an exception
    // as well as leave a message.
    M::CheckIfRecordsDeletedByOtherUser(TTestNote::ClassType(), {1, 2, 3}, true, true);
    M::CheckIfRecordDeletedByOtherUser(TTestNote::ClassType(), 1, true, true);
    EXPECT_TRUE(ui.Messages().isEmpty());

    // A folder list keeps a key that has no row.
    auto note = TTestNote::Create(NullID, false);
    note->Folders()->Add(4242, QStringLiteral("ghost"), false);
    // Runs the check without a Save. In the shared file a folder without a row gave way to the
    // default one; here 4242 must survive.
    note->CheckForSave();
    EXPECT_EQ(note->FolderIDs(), QStringLiteral("4242"));
}

} // namespace
