// The record mapper: link rows, attachment rows, the recycle bin, final
// removal, restoring, and moves in the manual order; and the record's own
// attachment and comment handling.

#include "Attachment.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "Diary.h"
#include "DiaryMapper.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "Note.h"
#include "NoteMapper.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "UserRights.h"
#include "ViewSetting.h"
#include "XoMultiLang.h"
#include "qvAttachmentListEx.h"
#include "qvAttachmentUtils.h"
#include "qvCompressedField.h"
#include "qvDataMapperBase.h"
#include "qvFileUtils.h"
#include "qvDomainNotificationMgr.h"
#include "qvMapperRegistry.h"
#include "qvRichViewUtils.h"
#include "RecordsRegistration.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Each test runs with this fixed time as the program's clock, so a stamp written by a save or a
// delete can be compared for equality instead of within a margin. It also means that two saves in
// one test carry the same stamp.
const TDateTime ClockTime = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);

// What the attachment lists would ask the user, answered from a script.
class TScriptedAttachmentUI : public IqvAttachmentListUI {
public:
    // Installs itself and keeps the interface that was set before; the destructor puts that one
    // back. As a local variable it is also undone when a failed ASSERT leaves the test early. The
    // earlier interface is only borrowed, not owned.
    TScriptedAttachmentUI() : FBefore(TqvAttachmentUtils::SetAttachmentListUI(this)) {}
    ~TScriptedAttachmentUI() override { TqvAttachmentUtils::SetAttachmentListUI(FBefore); }
    // An empty Chosen plays a cancelled dialog. The choice is not used up by a call, so calling
    // twice picks the same files twice, which the test of picked files relies on.
    bool ChooseFiles(QStringList& AFiles) override
    {
        AFiles = Chosen;
        return !Chosen.isEmpty();
    }
    bool PromptLargeFile(const QString&, int32_t, bool&) override { return false; }
    void ShowWarning(const QString& AMessage) override { Warnings << AMessage; }
    bool Confirm(const QString&) override { return false; }

    QStringList Chosen;
    QStringList Warnings;

private:
    IqvAttachmentListUI* FBefore;
};

// Records what the notification manager reports, one entry for each call, so a test can check both
// the keys and how many calls they were spread over. The sender's class is ignored.
class TFlagObserver : public IDomainObserverEx {
public:
    void DeletedFlagChanged(TDomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag) override
    {
        Flagged << qMakePair(Sorted(AKeys), ANewDeletedFlag);
    }
    void RecordDeleted(TDomainClass, const TIntegerDynArray& AKeys) override { Deleted << Sorted(AKeys); }
    // Takes the array by value and sorts its own copy. The order in which the mapper collects keys
    // is no part of what the tests promise.
    static TIntegerDynArray Sorted(TIntegerDynArray AKeys)
    {
        std::sort(AKeys.begin(), AKeys.end());
        return AKeys;
    }
    QList<QPair<TIntegerDynArray, bool>> Flagged;
    QList<TIntegerDynArray> Deleted;
};

class InfoObjectMapperTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        SetClock([] { return ClockTime; });
        // The recently visited records live in the open file's views.
        TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
        TInfoObjectMapper::SetRecentlyVisitedRecordIDs(std::make_shared<TRecentlyVisitedRecordIDs>());
    }

    static TGeneralViewSetting* Visited(int32_t AInfoTypeID)
    {
        return TRecentlyVisitedRecordIDs::GeneralViewSettingOf(AInfoTypeID);
    }

    // Serves for counts and also for reading one integer column, such as a flag or a parent's key.
    // NULL comes out as 0 here, so a check for NULL has to go through Scalar and isNull().
    int Count(const QString& ASQL) { return Scalar(ASQL).toInt(); }
    // A log table filled by test triggers.
    void CreateLog(const QStringList& ATriggers)
    {
        // The table is made by a call of its own before the triggers, since their bodies insert
        // into it.
        Exec({QStringLiteral("CREATE TABLE T_TestLog (C_What VARCHAR(40))")});
        Exec(ATriggers);
    }
    // Sorted by text, not by time, so an expected list must be in alphabetical order: "order 1",
    // "order 2", "time 1". The triggers write within the transaction that fires them, so an empty
    // log after a failed save means that nothing was written or that all of it was rolled back.
    QStringList Log()
    {
        QStringList result;
        IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_What FROM T_TestLog ORDER BY C_What"), TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            result << rows->Fields()[0]->AsString();
        return result;
    }
    // Reads the row afresh and returns the content as it was before compression, so a test can
    // compare it with the bytes it wrote to the file.
    QByteArray AttachmentData(int32_t AKey)
    {
        TDomainObjectPtr<TAttachment> attachment = TAttachment::Create(AKey, false);
        return TCompressedField::SaveToBytes(attachment->FieldByName(QStringLiteral("C_Data")));
    }
    // Builds the text that SetAttachments takes for files not stored yet. The files need not
    // exist, which lets a test list one that is missing.
    static QString NewFilesText(const QStringList& AFiles)
    {
        TqvAttachmentListEx list;
        for (const QString& file : AFiles)
            list.Add(file);
        return list.AsString();
    }
    // Replaces whatever the list held and returns its address, so that a call can be chained and
    // one list can be used for several texts. The list stays the caller's.
    static TqvAttachmentListEx* Parse(const QString& AText, TqvAttachmentListEx& AList)
    {
        AList.SetAsString(AText);
        return &AList;
    }

    // The test framework makes a new fixture object for each test, so different tests may use the
    // same file names.
    TTestDir FFiles;
};

// ---- Links ------------------------------------------------------------------------------------------------

TEST_F(InfoObjectMapperTest, LinkRowsAreWrittenOnlyForAChangedListAndInsideTheSave)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertFolder(21, QStringLiteral("Home"));
    InsertContact(4, QStringLiteral("Bob"));
    // Only deletes are logged. A save that rewrote a list by deleting and inserting its rows would
    // leave the row counts right but show up here, and the counts below cover the inserts.
    CreateLog({QStringLiteral("CREATE TRIGGER TR_TestLogFolder FOR T_InfoFolder AFTER DELETE AS BEGIN INSERT INTO "
                              "T_TestLog VALUES ('folder ' || OLD.C_FolderID); END"),
               QStringLiteral("CREATE TRIGGER TR_TestLogContact FOR T_InfoContact AFTER DELETE AS BEGIN INSERT INTO "
                              "T_TestLog VALUES ('contact ' || OLD.C_ContactID); END")});

    // Creating with NullID gives a new record; creating with a key, as further down, loads the
    // stored one. The key is known only after the save.
    auto note = TTestNote::Create(NullID, false);
    note->SetName(QStringLiteral("plan"));
    note->Folders()->Add(20);
    note->Contacts()->Add(4, QStringLiteral("Bob"));
    note->Save();
    const int32_t key = note->Key();
    // Both columns are needed to name the owner of a link row, because records of different types
    // may have the same key. Type 5 stands for notes, 3 for tasks.
    const QString links = QStringLiteral("SELECT COUNT(*) FROM T_Info%1 WHERE C_InfoTypeID = 5 AND C_InfoID = %2");
    EXPECT_EQ(Count(links.arg(QStringLiteral("Folder")).arg(key)), 1);
    EXPECT_EQ(Count(links.arg(QStringLiteral("Contact")).arg(key)), 1);

    // Loaded lists that nobody changed: no link row is touched.
    auto stored = TTestNote::Create(key, false);
    // These two calls are made for their effect: they bring the lists into memory, so that the
    // save has lists it could write but no change in them.
    stored->Folders();
    stored->Contacts();
    stored->SetName(QStringLiteral("renamed"));
    stored->Save();
    EXPECT_TRUE(Log().isEmpty());

    // A changed folder list in a save that fails at its commit: the rewritten
    // rows go with the rest of it.
    stored->Folders()->Add(21);
    const QString file = FFiles.WriteFile(QStringLiteral("gone.txt"), "x");
    stored->SetAttachments(NewFilesText({file}));
    // The save hands over its commit as a procedure, and the shower has to call it or nothing is
    // committed. Removing the file just before that call makes the save fail at its latest point,
    // after the link rows were written.
    TDataMapper::SetCommitMessageShower([&](const QString&, const TDataMapper::TProc& ACommit) {
        QFile::remove(file);
        ACommit();
    });
    EXPECT_THROW(stored->Save(), EAttachmentError);
    EXPECT_TRUE(Log().isEmpty());
    // Still the one link to folder 20: the link to folder 21 was undone with the failed save.
    EXPECT_EQ(Count(links.arg(QStringLiteral("Folder")).arg(key)), 1);

    // Saved for good: only the change of the folder list is written, the
    // folder added; the link kept is not touched.
    TDataMapper::SetCommitMessageShower(nullptr);
    // Empties the attachment list, so the missing file cannot stop this save. Folder 21 is still
    // in the record's folder list from the failed attempt and is written now.
    stored->SetAttachments(QString());
    stored->Save();
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(Count(links.arg(QStringLiteral("Folder")).arg(key)), 2);
    EXPECT_EQ(Count(links.arg(QStringLiteral("Contact")).arg(key)), 1);
    EXPECT_EQ(TTestNote::Create(key, false)->Folders()->IDs(), TIntegerDynArray({21, 20}));

    // A folder taken out: its link alone goes.
    stored->Folders()->DeleteByID(20);
    stored->Save();
    // Exactly one line: had the list been rewritten as a whole, the link to folder 21 would have
    // been deleted too and logged beside it.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("folder 20")});
    EXPECT_EQ(TTestNote::Create(key, false)->Folders()->IDs(), TIntegerDynArray({21}));
}

// Two clients save one record at once: while the first one's save is not
// committed, the second is refused before it writes anything, so the record
// never keeps the name from one save and the links from the other. Also when
// a save leaves the record's own row as it was: here the clock stands still
// (as after a synchronisation with a time in the future, whose stamp every
// later save takes) and the row's text of the links comes out the same.
TEST_F(InfoObjectMapperTest, ASaveWhileAnotherClientsSaveOfTheRecordIsAtWorkIsRefused)
{
    InsertContact(4, QStringLiteral("Bob"));
    InsertContact(5, QStringLiteral("Bob")); // another contact of the same name
    // More groups than the row's text of them holds.
    TIntegerDynArray groups;
    for (int32_t id = 1000; id < 1060; ++id) {
        InsertFolder(id, QStringLiteral("G%1").arg(id));
        groups << id;
    }
    // Added to the sixty groups 1000 to 1059, this one lies past the end of the text kept in the
    // record's row. Only a link row shows that it was added.
    InsertFolder(1060, QStringLiteral("Late"));
    using TChange = std::function<void(TTestNote&)>;
    const TChange rename = [](TTestNote& ANote) { ANote.SetName(QStringLiteral("renamed")); };
    // Contact 5 has the name of contact 4, so the names in the record's row stay the same and the
    // difference is in the link rows alone. A check for conflicts that looked only at a changed
    // row would miss it.
    const TChange otherBob = [](TTestNote& ANote) {
        ANote.Contacts()->Clear();
        ANote.Contacts()->Add(5, QStringLiteral("Bob"));
    };
    const TChange lateGroup = [](TTestNote& ANote) { ANote.Folders()->Add(1060); };
    const struct {
        const char* Name;
        TChange First; // saved, not yet committed, while the second saves
        TChange Second;
    } cases[] = {
        {"a rename, then the contact swapped for one of the same name", rename, otherBob},
        {"a rename, then one more group past the row's text", rename, lateGroup},
        {"the contact swapped for one of the same name, then a rename", otherBob, rename},
    };
    const auto sorted = [](TIntegerDynArray AIDs) {
        std::sort(AIDs.begin(), AIDs.end());
        return AIDs;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto note = TTestNote::Create(NullID, false);
        note->SetName(QStringLiteral("plan"));
        note->Contacts()->Add(4, QStringLiteral("Bob"));
        for (int32_t id : groups)
            note->Folders()->Add(id);
        note->Save();
        const int32_t key = note->Key();
        // Each client loaded the record before either saved.
        auto first = TTestNote::Create(key, false);
        auto second = TTestNote::Create(key, false);
        // Brings both lists into memory for each client now, so their edits start from the record
        // as it was before either save.
        for (TTestNote* record : {first.get(), second.get()}) {
            record->Contacts();
            record->Folders();
        }
        c.First(*first);
        c.Second(*second);
        QString refused;
        {
            // The outer transaction keeps the first save uncommitted while the second client
            // tries. Without it the first save would commit by itself and the two would no longer
            // overlap.
            TqvTransactionScope trans(*DBFile().Conn());
            first->Save();
            // Runs the save on a second connection and returns the text of its error, which is
            // empty when the save succeeded.
            refused = OnSecondClient([&] { second->Save(); });
            trans.Commit();
        }
        EXPECT_FALSE(refused.isEmpty()) << "the second save went through";
        // The record as the first client saved it.
        auto stored = TTestNote::Create(key, false);
        // The first client's object serves as the expected value for the name and both lists. A
        // mixture, such as one client's name with the other's contacts, fails at least one of the
        // three comparisons.
        EXPECT_EQ(stored->Name(), first->Name());
        EXPECT_EQ(stored->Contacts()->IDs(), first->Contacts()->IDs());
        EXPECT_EQ(sorted(stored->Folders()->IDs()), sorted(first->Folders()->IDs()));
    }
}

TEST_F(InfoObjectMapperTest, AFailedSaveGivesTheRecordBackAsTheUserHadIt)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertFolder(21, QStringLiteral("Home"));
    InsertContact(4, QStringLiteral("Bob"));
    // The exception must exist before the triggers that raise it are created, hence a statement of
    // its own ahead of the loop.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestRefused 'refused by the test'")});
    // What the user sees of a record, and what decides what its next save writes.
    struct TSeen {
        QString Name;
        int32_t Key;
        int32_t PreGeneratedKey;
        bool Modified;
        bool ContactsModified;
        bool FoldersModified;
        TIntegerDynArray Folders;
        TIntegerDynArray Contacts;
        QString Attachments;
    };
    // The braces evaluate the calls from left to right, so the modified flags are read before
    // Folders() and Contacts() are asked for their contents. The lists are copied as keys, so a
    // later change to the record does not alter a snapshot.
    const auto seen = [](TTestNote& ANote) {
        return TSeen{ANote.Name(),
                     ANote.Key(),
                     ANote.PreGeneratedKey(),
                     ANote.Modified(),
                     ANote.ContactsModified(),
                     ANote.FoldersModified(),
                     ANote.Folders()->IDs(),
                     ANote.Contacts()->IDs(),
                     ANote.Attachments()};
    };
    struct TCase {
        const char* Name;
        bool Stored;
        // The trigger that refuses a write of the save.
        QString Refusal;
    };
    // Each refusal is the part of a CREATE TRIGGER statement between the trigger's name and its
    // body. The cases stop the save at different writes: the folder link of a new record, the row
    // of a stored one, and a new contact link of a stored one.
    const QList<TCase> cases = {
        {"a new record whose folder link is refused", false,
         QStringLiteral("FOR T_InfoFolder ACTIVE BEFORE INSERT POSITION 10")},
        {"a stored record whose row is refused", true, QStringLiteral("FOR T_Note ACTIVE BEFORE UPDATE POSITION 10")},
        {"a stored record whose new contact link is refused", true,
         QStringLiteral("FOR T_InfoContact ACTIVE BEFORE INSERT POSITION 10")},
    };
    // Counted across the cases, so each one gets a file of its own: file1.txt, file2.txt,
    // file3.txt.
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto note = TTestNote::Create(NullID, false);
        note->SetName(QStringLiteral("stored"));
        note->Folders()->Add(20);
        // Saved and loaded again, so the record starts without pending changes and the row holds
        // the name "stored", which must still be there after the refused save.
        if (c.Stored) {
            note->Save();
            note = TTestNote::Create(note->Key(), false);
            note->Folders();
        }
        // The user's edits: a name, a contact, a new file.
        note->SetName(QStringLiteral("typed"));
        note->Contacts()->Add(4, QStringLiteral("Bob"));
        note->SetAttachments(NewFilesText({FFiles.WriteFile(QStringLiteral("file%1.txt").arg(++n), "x")}));
        const TSeen before = seen(*note);
        // Earlier cases leave their notes in the table, so the count is compared with its value
        // just before the save: 0 for the first case, 2 for the second and 3 for the third, the
        // last two including the note just stored.
        const int notesBefore = Count(QStringLiteral("SELECT COUNT(*) FROM T_Note"));
        // Created only now, because the set-up save above has to succeed. It goes by the same name
        // in each case and is therefore dropped at the end of each.
        Exec({QStringLiteral("CREATE TRIGGER TR_TestRefuse %1 AS BEGIN EXCEPTION E_TestRefused; END").arg(c.Refusal)});

        EXPECT_ANY_THROW(note->Save());
        const TSeen after = seen(*note);
        EXPECT_EQ(after.Name, before.Name);
        EXPECT_EQ(after.Key, before.Key);
        EXPECT_EQ(after.PreGeneratedKey, before.PreGeneratedKey);
        EXPECT_EQ(after.Modified, before.Modified);
        if (c.Stored) {
            // a new record writes all its links anyway
            EXPECT_EQ(after.ContactsModified, before.ContactsModified);
            EXPECT_EQ(after.FoldersModified, before.FoldersModified);
        }
        EXPECT_EQ(after.Folders, before.Folders);
        EXPECT_EQ(after.Contacts, before.Contacts);
        // The attachment text must again name the file as a new one with its path. If it kept a
        // key handed out by the failed save, the next save would take the file for stored and
        // write no row.
        EXPECT_EQ(after.Attachments, before.Attachments);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Note")), notesBefore);
        if (c.Stored) {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
                      QStringLiteral("stored"));
        }

        // Once the file takes the writes again, saving again stores all of it.
        Exec({QStringLiteral("DROP TRIGGER TR_TestRefuse")});
        // The same object is saved, not a reloaded one. One attachment row at the end shows that
        // the failed save left none behind and that the second did not store the file twice.
        note->Save();
        const int32_t key = note->Key();
        auto stored = TTestNote::Create(key, false);
        EXPECT_EQ(stored->Name(), QStringLiteral("typed"));
        EXPECT_EQ(stored->Folders()->IDs(), TIntegerDynArray{20});
        EXPECT_EQ(stored->Contacts()->IDs(), TIntegerDynArray{4});
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment WHERE C_InfoID = %1").arg(key)), 1);
    }
}

// ---- Attachments ------------------------------------------------------------------------------------------

TEST_F(InfoObjectMapperTest, NewFilesAreStoredCompressedBehindTheWaitMessageAndACopyDuplicatesThem)
{
    const QByteArray alpha = QByteArray("alpha ").repeated(100);
    // The bytes are the low eight bits of i * 7, so i = 37 gives 259 and is stored as 3. The first
    // byte is 0 and zeros recur every 256 bytes, so handling the data as zero-terminated text
    // would lose it.
    QByteArray binary(3000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    const QString a = FFiles.WriteFile(QStringLiteral("a.txt"), alpha);
    const QString b = FFiles.WriteFile(QStringLiteral("b.bin"), binary);

    QStringList messages;
    // Starts at -1 to tell a shower that was not called from one that found no rows.
    int rowsAtCommit = -1;
    // Counts on the connection that is saving, which sees its own uncommitted rows. Two rows here
    // mean that both attachments were inserted before the wait message appeared.
    TDataMapper::SetCommitMessageShower([&](const QString& AMessage, const TDataMapper::TProc& ACommit) {
        messages << AMessage;
        rowsAtCommit = Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment"));
        ACommit();
    });

    auto note = TTestNote::Create(NullID, false);
    note->SetName(QStringLiteral("with files"));
    note->SetAttachments(NewFilesText({a, b}));
    EXPECT_TRUE(note->AttachmentFlag());
    note->Save();

    EXPECT_EQ(messages, QStringList{TXoRSStore::Sole()->SavingAttachPrompt()});
    EXPECT_EQ(rowsAtCommit, 2);
    TqvAttachmentListEx list;
    Parse(note->Attachments(), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetAttachments(0), QStringLiteral("a.txt"));
    EXPECT_EQ(list.GetAttachments(1), QStringLiteral("b.bin"));
    // The column holds the list's database form, which is compared with AsDBString() and not with
    // the text the record gives out.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
              list.AsDBString());
    const std::vector<int32_t> keys = list.ExistsAttachmentKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(AttachmentData(keys[0]), alpha);
    EXPECT_EQ(AttachmentData(keys[1]), binary);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment WHERE C_DataIsCompressed = 1 AND "
                                   "C_InfoTypeID = 5 AND C_InfoID = %1")
                        .arg(note->Key())),
              2);

    // A copy stores copies of the data under keys of its own.
    auto copy = TTestNote::Create(note.get(), false);
    // From here the copy is a new record, though its list was taken from the note. The save has to
    // duplicate the attachment rows, as two records sharing one row would lose it together when
    // either is removed.
    copy->SetAsNew();
    copy->Save();
    TqvAttachmentListEx copied;
    Parse(copy->Attachments(), copied);
    ASSERT_EQ(copied.Count(), 2);
    EXPECT_FALSE(copied.IsClone());
    const std::vector<int32_t> copyKeys = copied.ExistsAttachmentKeys();
    EXPECT_NE(copyKeys, keys);
    EXPECT_EQ(AttachmentData(copyKeys[0]), alpha);
    EXPECT_EQ(AttachmentData(copyKeys[1]), binary);
    EXPECT_EQ(TAttachment::Create(copyKeys[0], false)->InfoID(), copy->Key());
    EXPECT_EQ(AttachmentData(keys[0]), alpha);
    // Two rows for the note and two for the copy; the rows of the original were neither moved nor
    // replaced.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment")), 4);
}

TEST_F(InfoObjectMapperTest, AFileGoneBeforeTheSaveIsDroppedAndTold)
{
    TScriptedAttachmentUI ui;
    const QString kept = FFiles.WriteFile(QStringLiteral("kept.txt"), "kept");
    // Only a path: no file is written there.
    const QString gone = FFiles.FilePath(QStringLiteral("gone.txt"));
    auto note = TTestNote::Create(NullID, false);
    // The missing file comes first, so the check on entry 0 below also shows that the remaining
    // file moved up.
    note->SetAttachments(NewFilesText({gone, kept}));
    note->Save();

    TqvAttachmentListEx list;
    Parse(note->Attachments(), list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetAttachments(0), QStringLiteral("kept.txt"));
    // One warning that names the missing file alone. The save itself goes on with the files that
    // are left.
    ASSERT_EQ(ui.Warnings.size(), 1);
    EXPECT_TRUE(ui.Warnings.first().contains(gone));
    EXPECT_FALSE(ui.Warnings.first().contains(kept));

    // Only missing files: the list ends empty and the flag follows it.
    auto lone = TTestNote::Create(NullID, false);
    lone->SetAttachments(NewFilesText({gone}));
    lone->Save();
    EXPECT_EQ(Parse(lone->Attachments(), list)->Count(), 0);
    EXPECT_FALSE(lone->AttachmentFlag());
    // The count runs on from the first note: one more warning for this save, two in all.
    EXPECT_EQ(ui.Warnings.size(), 2);
}

TEST_F(InfoObjectMapperTest, AFileAnotherProgramHoldsIsStoredOnRetryAndDroppedOnCancel)
{
    TScriptedAttachmentUI ui;
    const QString released = FFiles.WriteFile(QStringLiteral("released.txt"), "released");
    const QString held = FFiles.WriteFile(QStringLiteral("held.txt"), "held");
    // Another program's locks on both files.
    int locks[2];
    // Index 0 is the file let go later, index 1 the one held throughout. These locks belong to the
    // open file and not to the process, so the test can play the other program itself: opening the
    // file again meets the lock.
    for (int i = 0; i < 2; ++i) {
        locks[i] = ::open(QFile::encodeName(i == 0 ? released : held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(locks[i], 0);
        // Without waiting, so a lock that cannot be had fails the test instead of hanging it.
        ASSERT_EQ(::flock(locks[i], LOCK_EX | LOCK_NB), 0);
    }
    QStringList asked;
    // Returning true makes the program try the file again, so the lock has to be gone by then or
    // it would ask once more. Closing the descriptor releases it.
    TFileUtils::SetRetryPrompt([&](const QString& AMessage) {
        asked << AMessage;
        if (!AMessage.contains(QFileInfo(released).fileName()))
            return false; // Cancel
        ::close(locks[0]);
        locks[0] = -1;
        return true; // Retry, once the program let go
    });

    auto note = TTestNote::Create(NullID, false);
    note->SetAttachments(NewFilesText({released, held}));
    note->Save();
    ::close(locks[1]);
    // One question for each file: the first succeeds on its retry, the second is given up at once.
    EXPECT_EQ(asked.size(), 2);
    TqvAttachmentListEx list;
    ASSERT_EQ(Parse(note->Attachments(), list)->Count(), 1);
    EXPECT_EQ(list.GetAttachments(0), QStringLiteral("released.txt"));
    EXPECT_EQ(AttachmentData(list.GetKey(0)), QByteArray("released"));
    ASSERT_EQ(ui.Warnings.size(), 1);
    EXPECT_TRUE(ui.Warnings.first().contains(held));
}

TEST_F(InfoObjectMapperTest, AFileUnreadableAtTheCommitLeavesNothingAndTheListAsTheUserHadIt)
{
    const QString file = FFiles.WriteFile(QStringLiteral("report.txt"), "the report");
    auto note = TTestNote::Create(NullID, false);
    note->SetName(QStringLiteral("report"));
    note->SetAttachments(NewFilesText({file}));
    const QString asTheUserHadIt = note->Attachments();

    TDataMapper::SetCommitMessageShower([&](const QString&, const TDataMapper::TProc& ACommit) {
        QFile::remove(file);
        ACommit();
    });
    // Caught by hand because the message has to be looked at: it must tell the user which file
    // could not be read.
    try {
        note->Save();
        FAIL() << "saved without the file";
    } catch (const EAttachmentError& e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
    }
    // The record must still count as new. If the failed save had marked it as stored, the next one
    // would update a row that does not exist.
    EXPECT_TRUE(note->IsNew());
    EXPECT_TRUE(note->Modified());
    EXPECT_EQ(note->Attachments(), asTheUserHadIt);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Note")), 0);

    // Readable again: the next save stores the row with its data.
    FFiles.WriteFile(QStringLiteral("report.txt"), "the report, again");
    // Takes away the shower that deletes the file, which would otherwise make this save fail too.
    TDataMapper::SetCommitMessageShower(nullptr);
    note->Save();
    TqvAttachmentListEx list;
    ASSERT_EQ(Parse(note->Attachments(), list)->Count(), 1);
    // The file's second content is stored, so the data was read again by this save and not kept
    // from the failed one.
    EXPECT_EQ(AttachmentData(list.GetKey(0)), QByteArray("the report, again"));
    EXPECT_EQ(TAttachment::Create(list.GetKey(0), false)->InfoID(), note->Key());
}

TEST_F(InfoObjectMapperTest, RemovedKeysDeleteOnlyTheRecordsOwnAttachmentRows)
{
    InsertNote(70, QStringLiteral("mine"));
    InsertNote(71, QStringLiteral("other"));
    // Three rows, one of them the note's own: 500 belongs to note 70, 501 to another note, and 502
    // to a task that has the same key 70.
    Exec({QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (500, 5, 70)"),
          QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (501, 5, 71)"),
          QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (502, 3, 70)"),
          QStringLiteral("UPDATE T_Note SET C_Attachments = 'mine.txt\r\n?Keys=500\r\n' WHERE C_ID = 70")});
    auto note = TTestNote::Create(70, false);
    TqvAttachmentListEx list;
    // Removing the entry moves its key from the list of kept keys to that of deleted keys, which
    // is how the save learns what row to delete.
    Parse(note->Attachments(), list)->Delete(0);
    // A damaged text also names another record's row and a task's row of the same key.
    QString text = list.AsString();
    // Rests on the exact wording that AsString() gives the deleted keys; if that changes, this
    // replacement finds nothing and must change with it. The negative number and the letter stand
    // for entries that are no keys at all.
    text.replace(QStringLiteral("?DeletedKeys=500"), QStringLiteral("?DeletedKeys=500,501,502,-7,x"));
    note->SetAttachments(text);
    note->Save();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment WHERE C_ID = 500")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment WHERE C_ID IN (501, 502)")), 2);
    EXPECT_FALSE(note->AttachmentFlag());
}

// ---- The recycle bin --------------------------------------------------------------------------------------

TEST_F(InfoObjectMapperTest, ANoteGoesToTheRecycleBinComesBackAndIsThenRemovedForGood)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertNote(70, QStringLiteral("plan"));
    Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 70, 20)"),
          QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (500, 5, 70)"),
          QStringLiteral("UPDATE T_Note SET C_Attachments = 'a.txt\r\n?Keys=500\r\n' WHERE C_ID = 70")});
    // The list of visited records has the latest first. Note 71 needs no row for this; it is there
    // to show that only 70 leaves the list and that 70 comes back in front of it.
    Visited(5)->SetRecentlyVisitedRecordIDArray({71, 70});
    const QString row = QStringLiteral("SELECT %1 FROM T_Note WHERE C_ID = 70");

    auto note = TTestNote::Create(70, false);
    // What Delete() does depends on the record's state: the first call only sets the flag, and a
    // call on a record already in the recycle bin removes it for good.
    note->Delete();
    EXPECT_EQ(Count(row.arg(QStringLiteral("C_DeletedFlag"))), 1);
    EXPECT_EQ(Scalar(row.arg(QStringLiteral("C_LastModificationTime"))).toDouble(), ClockTime);
    EXPECT_TRUE(note->DeletedFlag());
    // The object took over the new flag along with the row, so nothing is left for it to save. The
    // links and the attachment row stay, because a restored note needs them.
    EXPECT_FALSE(note->Modified());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoID = 70")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment WHERE C_InfoID = 70")), 1);
    EXPECT_EQ(Visited(5)->RecentlyVisitedRecordIDArray(), QList<int32_t>{71});

    TInfoObjectMapper::ExecuteUnDelete(note.get());
    EXPECT_EQ(Count(row.arg(QStringLiteral("C_DeletedFlag"))), 0);
    EXPECT_FALSE(note->DeletedFlag());
    EXPECT_EQ(Visited(5)->RecentlyVisitedRecordIDArray(), QList<int32_t>({70, 71}));
    // Not in the recycle bin: nothing to restore.
    TInfoObjectMapper::ExecuteUnDelete(note.get());
    EXPECT_EQ(Visited(5)->RecentlyVisitedRecordIDArray(), QList<int32_t>({70, 71}));

    // Into the recycle bin, then out of the file. The links and attachment rows go with the second
    // call.
    note->Delete();
    note->Delete();
    EXPECT_EQ(Count(row.arg(QStringLiteral("COUNT(*)"))), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoID = 70")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Attachment")), 0);
    // One entry although the note was deleted three times: going to the recycle bin is not logged,
    // only the final removal.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog WHERE C_InfoTypeID = 5")), 1);
    EXPECT_EQ(Visited(5)->RecentlyVisitedRecordIDArray(), QList<int32_t>{71});
}

TEST_F(InfoObjectMapperTest, ATaskTakesItsSubtasksAlongAndARestoredSubtaskBringsBackItsParents)
{
    // 1 > 2 > 3, 1 > 4, and 5 alone.
    InsertTask(1, 10);
    InsertTask(2, 20, 1);
    InsertTask(3, 30, 2);
    InsertTask(4, 40, 1);
    InsertTask(5, 50);
    // A local variable that the manager knows by its address, so it has to be removed from the
    // manager at the end of the test.
    TFlagObserver observer;
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    mgr->DeletedFlagChangedNotification(&observer, TTestTask::ClassType());
    mgr->RecordDeletedNotification(&observer, TTestTask::ClassType());
    // Reads the flags from the table, since task objects loaded earlier do not learn of changes
    // the mapper makes to their relatives.
    const auto deletedIDs = [this] {
        QList<int32_t> ids;
        IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_ID FROM T_Task WHERE C_DeletedFlag = 1 ORDER BY C_ID"), TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->Fields()[0]->AsInteger();
        return ids;
    };

    auto top = TTestTask::Create(1, false);
    top->Delete();
    EXPECT_EQ(deletedIDs(), QList<int32_t>({1, 2, 3, 4}));
    ASSERT_EQ(observer.Flagged.size(), 1);
    // A single call with the subtasks only. The task that was deleted itself, 1, is not among the
    // keys.
    EXPECT_EQ(observer.Flagged[0], qMakePair(TIntegerDynArray({2, 3, 4}), true));

    auto leaf = TTestTask::Create(3, false);
    // Restoring 3 alone would leave it under parents still in the recycle bin, so 2 and 1 come
    // back with it. Task 4 is not on that path and stays where it is.
    TInfoObjectMapper::ExecuteUnDelete(leaf.get());
    EXPECT_EQ(deletedIDs(), QList<int32_t>{4});
    ASSERT_EQ(observer.Flagged.size(), 2);
    EXPECT_EQ(observer.Flagged[1], qMakePair(TIntegerDynArray({1, 2}), false));

    // Removed for good, deepest first, with every descendant.
    top = TTestTask::Create(1, false);
    // Called on the reloaded task: the earlier object still has its deleted flag set from before
    // the restore, and Delete() on it would not have gone by way of the recycle bin.
    top->Delete();
    top->Delete();
    EXPECT_EQ(TaskSequence(), QList<int32_t>{5});
    ASSERT_EQ(observer.Deleted.size(), 1);
    EXPECT_EQ(observer.Deleted[0], TIntegerDynArray({2, 3, 4}));
    // Each removed task has its own log entry, task 1 included, while the notification above names
    // only its three descendants.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog WHERE C_InfoTypeID = 3")), 4);
    mgr->RemoveObserver(&observer);
}

TEST_F(InfoObjectMapperTest, NotesAndDiaryEntriesAreStoredByTheRecordMapper)
{
    // The other tests use the test record classes; this one makes sure the program's own classes
    // reach the same mapper behaviour through the registry.
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TNote::ClassType()), TNoteMapper::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TDiary::ClassType()), TDiaryMapper::ClassType());
    InsertFolder(20, QStringLiteral("Work"));
    const QString file = FFiles.WriteFile(QStringLiteral("minutes.txt"), "minutes");

    auto note = TNote::Create(NullID, false);
    note->SetTitle(QStringLiteral("meeting"));
    note->Folders()->Add(20);
    note->SetAttachments(NewFilesText({file}));
    note->Save();
    const QString owned = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE C_InfoTypeID = 5 AND C_InfoID = %2");
    EXPECT_EQ(Count(owned.arg(QStringLiteral("T_InfoFolder")).arg(note->Key())), 1);
    EXPECT_EQ(Count(owned.arg(QStringLiteral("T_Attachment")).arg(note->Key())), 1);
    // Saving a new note puts it among the visited records without any further call.
    EXPECT_EQ(Visited(5)->RecentlyVisitedRecordIDArray(), QList<int32_t>{note->Key()});

    auto diary = TDiary::Create(NullID, false);
    diary->Save();
    diary->Delete();
    EXPECT_EQ(Count(QStringLiteral("SELECT C_DeletedFlag FROM T_Diary WHERE C_ID = %1").arg(diary->Key())), 1);

    note->Delete();
    note->Delete();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Note")), 0);
    EXPECT_EQ(Count(owned.arg(QStringLiteral("T_InfoFolder")).arg(note->Key())), 0);
    EXPECT_EQ(Count(owned.arg(QStringLiteral("T_Attachment")).arg(note->Key())), 0);
}

// ---- Moves in the manual order ----------------------------------------------------------------------------

class InfoObjectMoveTest : public InfoObjectMapperTest {
protected:
    // The last two arguments are the new parent and whether to set it at all. With false the
    // parent is left alone; NullID together with true makes the task a top-level one.
    void Move(int32_t AFrom, int32_t ATo, TMoveRecordPosition APosition)
    {
        TInfoObjectMapper::ExecuteMoveRecord(TTestTask::InfoClass(), AFrom, ATo, APosition, NullID, false);
    }
    void LogTaskUpdates()
    {
        // Logs an update only when the value really changed, so writing the same order again
        // leaves no line. IS DISTINCT FROM also works when one side is NULL, where a plain
        // comparison would give neither true nor false.
        CreateLog({QStringLiteral("CREATE TRIGGER TR_TestLogTask FOR T_Task AFTER UPDATE AS BEGIN "
                                  "IF (OLD.C_Order IS DISTINCT FROM NEW.C_Order) THEN INSERT INTO T_TestLog VALUES "
                                  "('order ' || NEW.C_ID); IF (OLD.C_LastModificationTime IS DISTINCT FROM "
                                  "NEW.C_LastModificationTime) THEN INSERT INTO T_TestLog VALUES ('time ' || "
                                  "NEW.C_ID); END")});
    }
};

TEST_F(InfoObjectMoveTest, MovingPastTheNextTaskSwapsTwoOrdersAndAfterTheLastEndsLast)
{
    InsertTask(1, 10);
    InsertTask(2, 20);
    InsertTask(3, 30);
    LogTaskUpdates();
    // Tasks 1 and 2 trade their orders 10 and 20, so the set of orders stays 10, 20, 30 and task 3
    // is not written.
    Move(1, 2, TMoveRecordPosition::mrpAfter);
    EXPECT_EQ(TaskSequence(), QList<int32_t>({2, 1, 3}));
    EXPECT_EQ(TaskOrders(), QList<double>({10, 20, 30}));
    // Only the task that was moved gets a new modification time; its neighbour changes its order
    // without counting as edited.
    EXPECT_EQ(Log(), QStringList({QStringLiteral("order 1"), QStringLiteral("order 2"), QStringLiteral("time 1")}));

    // There is no task after 3 to trade with or to fit in front of, so the moved task needs an
    // order above the last one.
    Move(2, 3, TMoveRecordPosition::mrpAfter);
    EXPECT_EQ(TaskSequence(), QList<int32_t>({1, 3, 2}));
    Move(2, 1, TMoveRecordPosition::mrpBefore);
    EXPECT_EQ(TaskSequence(), QList<int32_t>({2, 1, 3}));

    // A new parent with the move.
    TInfoObjectMapper::ExecuteMoveRecord(TTestTask::InfoClass(), 3, 2, TMoveRecordPosition::mrpAfter, 2, true);
    EXPECT_EQ(TaskSequence(), QList<int32_t>({2, 3, 1}));
    EXPECT_EQ(Count(QStringLiteral("SELECT C_ParentID FROM T_Task WHERE C_ID = 3")), 2);
    TInfoObjectMapper::ExecuteMoveRecord(TTestTask::InfoClass(), 3, 1, TMoveRecordPosition::mrpAfter, NullID, true);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_ParentID FROM T_Task WHERE C_ID = 3")).isNull());
    EXPECT_EQ(TaskSequence(), QList<int32_t>({2, 1, 3}));
}

TEST_F(InfoObjectMoveTest, RandomMovesAmongCrowdedOrdersKeepTheOrdersStrictlyAscending)
{
    // Neighbouring doubles: no midpoint between any two of them.
    QList<int32_t> model;
    double order = 1.0;
    for (int32_t id = 1; id <= 8; ++id) {
        InsertTask(id, order);
        model << id;
        // Each order is the very next double after the one before. Halfway between two such values
        // there is nothing to store, so a move has to make room or trade orders.
        order = std::nextafter(order, 2.0);
    }
    // A fixed seed, and a generator whose output the C++ standard lays down, so a failing step
    // comes up again on the next run.
    std::mt19937 random(20240305);
    for (int step = 0; step < 40; ++step) {
        const int32_t from = model.at(static_cast<int>(random() % model.size()));
        const int32_t to = model.at(static_cast<int>(random() % model.size()));
        const bool after = random() % 2 == 0;
        SCOPED_TRACE(QStringLiteral("step %1: %2 %3 %4")
                         .arg(step)
                         .arg(from)
                         .arg(after ? QStringLiteral("after") : QStringLiteral("before"))
                         .arg(to)
                         .toStdString());
        Move(from, to, after ? TMoveRecordPosition::mrpAfter : TMoveRecordPosition::mrpBefore);
        if (from != to) {
            model.removeAll(from);
            // The position is looked up after the task was taken out, since that shifts the ones
            // behind it. Moving 1 after 3 in {1, 2, 3} leaves {2, 3}, finds 3 at index 1 and
            // inserts at 2, giving {2, 3, 1}. A move onto itself is skipped above, because its
            // target would no longer be found.
            model.insert(model.indexOf(to) + (after ? 1 : 0), from);
        }
        // Stops at the first difference: from there on the model and the table would drift apart
        // and later steps would say nothing.
        ASSERT_EQ(TaskSequence(), model);
        const QList<double> orders = TaskOrders();
        // Equal orders are refused too. With a tie the sequence might still look right here, yet
        // it would not be fixed by the orders.
        for (int i = 1; i < orders.size(); ++i)
            ASSERT_LT(orders.at(i - 1), orders.at(i)) << i;
    }
}

TEST_F(InfoObjectMoveTest, AMoveThatCannotBeMadeWritesNothing)
{
    // No room between 1 and 2: a move there first spreads the orders.
    InsertTask(1, 1.0);
    InsertTask(2, std::nextafter(1.0, 2.0));
    InsertTask(3, 5.0);
    InsertTask(4, 6.0);
    // Taken while task 4 still exists, so it has four values; the comparison at the end uses the
    // first three.
    const QList<double> orders = TaskOrders();

    // The target is gone.
    Exec({QStringLiteral("DELETE FROM T_Task WHERE C_ID = 4")});
    LogTaskUpdates();
    // Once with the target missing and once with the moved task missing. Both must be noticed
    // before any order is written.
    EXPECT_THROW(Move(1, 4, TMoveRecordPosition::mrpAfter), ERecordOrderError);
    EXPECT_THROW(Move(4, 1, TMoveRecordPosition::mrpBefore), ERecordOrderError);
    EXPECT_TRUE(Log().isEmpty());

    // A move that fails at its last write takes the room made for it along.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestNoMove 'no move'")});
    // Refuses an update only when it changes the modification time, which a move does for the
    // moved task alone. Updates that merely spread the orders pass, so the failure comes after
    // some rows were already changed.
    Exec({QStringLiteral("CREATE TRIGGER TR_TestNoMove FOR T_Task BEFORE UPDATE AS BEGIN IF "
                         "(NEW.C_LastModificationTime IS DISTINCT FROM OLD.C_LastModificationTime) THEN EXCEPTION "
                         "E_TestNoMove; END")});
    // Task 3 is to go between 1 and 2, whose orders are neighbouring doubles, so room has to be
    // made first.
    EXPECT_THROW(Move(3, 1, TMoveRecordPosition::mrpAfter), Exception);
    EXPECT_TRUE(Log().isEmpty());
    // The original values, bit for bit in effect: neither the spread orders nor a new order for
    // task 3 remained.
    EXPECT_EQ(TaskOrders(), orders.mid(0, 3));
    EXPECT_EQ(TaskSequence(), QList<int32_t>({1, 2, 3}));
}

TEST_F(InfoObjectMoveTest, OrdersWrittenByTheConnectionReadBackBitForBit)
{
    InsertTask(1, 1.0);
    // Values that are hard to write as decimal text: some that need all 17 digits, the largest
    // double, the smallest one above zero, a negative one at the edge of the normal range, and the
    // default orders of small and large keys.
    QList<double> values = {1.0000000000000013,
                            std::nextafter(1.0, 2.0),
                            TInfoObject::GetDefaultOrder(1),
                            TInfoObject::GetDefaultOrder(2147483646),
                            DBL_MAX,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::min(),
                            1e-300,
                            0.1,
                            1234.567,
                            -0.5,
                            123456789012345.6};
    std::mt19937_64 random(20240305);
    while (values.size() < 200) {
        // Any 64 bits taken as a double reach all sizes and both signs, which random numbers from
        // a range would not. Infinities and NaN are left out below. A round adds one or two
        // values, so the list ends with 200 or 201.
        const uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values << value;
        values << TInfoObject::GetDefaultOrder(static_cast<int32_t>(random() % 2147483647));
    }
    TqvConnectionBase* conn = DBFile().Conn();
    for (double value : values) {
        // The value travels to the database as text inside the statement, so a digit too few in
        // this text would change the order that is stored.
        const QString text = conn->FloatToSQL(value);
        Exec({QStringLiteral("UPDATE T_Task SET C_Order = %1 WHERE C_ID = 1").arg(text)});
        const double back = Scalar(QStringLiteral("SELECT C_Order FROM T_Task WHERE C_ID = 1")).toDouble();
        // Compares the bytes, not the numbers: == would let 0.0 pass for -0.0. For the message, 17
        // significant digits are enough to tell any two doubles apart.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0)
            << text.toStdString() << " read back as " << QString::number(back, 'g', 17).toStdString();
    }
}

// ---- The record's own attachment and comment handling -----------------------------------------------------

TEST_F(InfoObjectMapperTest, PickedFilesAndLinksChangeTheListOnlyWhenSomethingNewWasPicked)
{
    TScriptedAttachmentUI ui;
    const QString a = FFiles.WriteFile(QStringLiteral("a.txt"), "a");
    const QString b = FFiles.WriteFile(QStringLiteral("b.txt"), "b");
    InsertNote(70, QStringLiteral("note"));
    auto note = TTestNote::Create(70, false);
    // Chosen is still empty, which counts as a cancelled dialog. The record must not become
    // modified, or the user would be asked to save nothing.
    EXPECT_FALSE(note->InsertAttachFile()) << "nothing chosen";
    EXPECT_FALSE(note->Modified());

    ui.Chosen = {a};
    EXPECT_TRUE(note->InsertAttachFile());
    EXPECT_TRUE(note->AttachmentFlag());
    EXPECT_TRUE(note->Modified());
    // Chosen still holds a.txt, which is in the list already, so nothing is added and the call
    // reports no change.
    EXPECT_FALSE(note->InsertAttachFile()) << "the same file again";
    ui.Chosen = {b};
    EXPECT_TRUE(note->InsertLinkToFile());

    TqvAttachmentListEx list;
    Parse(note->Attachments(), list);
    ASSERT_EQ(list.Count(), 2);
    // Before the save the first entry is a file waiting to be stored and the second a link.
    EXPECT_TRUE(list.GetIsNewAttachment(0));
    EXPECT_TRUE(list.GetIsLink(1));
    note->Save();
    Parse(note->Attachments(), list);
    // The save gives the stored file the key of its row. The link keeps its fixed special key, as
    // it has no attachment row and only points to the file.
    EXPECT_TRUE(TqvAttachmentListEx::IsExistsAttachmentKey(list.GetKey(0)));
    EXPECT_EQ(list.GetKey(1), TqvAttachmentListEx::LinkKey);
    EXPECT_EQ(Count(QStringLiteral("SELECT C_AttachmentFlag FROM T_Note WHERE C_ID = 70")), 1);
}

TEST_F(InfoObjectMapperTest, ThePlainTextFollowsAReadableCommentOnly)
{
    auto task = TTestTask::Create(NullID, false);
    QTextDocument document;
    // Spaces at both ends, a line break inside and one at the end: the plain text loses the outer
    // ones and keeps the inner break.
    document.setPlainText(QStringLiteral("  Buy milk\nand bread \n"));
    // Writing to the comment field is enough to renew the plain text; no further call is needed.
    TCompressedField::LoadFromBytes(*task->GetCommentField(), TRichViewUtils::SaveDocument(document));
    EXPECT_EQ(task->CommentPlainText(), QStringLiteral("Buy milk\nand bread"));

    // A document of a format this program cannot read keeps its plain text.
    TCompressedField::LoadFromBytes(*task->GetCommentField(), QByteArray("{\\rtf1\\ansi old}"));
    // An unreadable document must not empty the plain text, which is then the only readable form
    // of the comment. It also has to survive the save that follows.
    EXPECT_EQ(task->CommentPlainText(), QStringLiteral("Buy milk\nand bread"));
    task->Save();
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT C_CommentPlainText FROM T_Task WHERE C_ID = %1").arg(task->Key())).toString(),
        QStringLiteral("Buy milk\nand bread"));

    // An empty comment is different from an unreadable one: it is known to hold no text, so the
    // plain text is cleared with it.
    TCompressedField::LoadFromBytes(*task->GetCommentField(), QByteArray());
    EXPECT_EQ(task->CommentPlainText(), QString());
}

// ---- Rights -----------------------------------------------------------------------------------------------

class InfoObjectMapperRightsTest : public TRecordModelSharedFileTest {};

TEST_F(InfoObjectMapperRightsTest, ARefusedDeleteDoesNothingAndTheCheckAbortsSilently)
{
    QStringList messages;
    // The shower is shared by the whole program and this one writes to a local list, so the
    // earlier one is kept and put back at the end.
    TUserRightsInfoShower before =
        TUserRights::SetInfoShower([&messages](const QString& AMessage) { messages << AMessage; });
    // Ordinary users may not empty the recycle bin.
    AdminExec({NoteInsertSQL(80, QStringLiteral("binned"), true, false, 2)});
    // The note was inserted with the administrator's rights, already in the recycle bin, so that
    // deleting it as an ordinary user means the final removal.
    LoginAs(QStringLiteral("alice"));
    auto note = TTestNote::Create(80, false);
    ASSERT_TRUE(note->DeletedFlag());
    // Delete() keeps the refusal to itself: the user gets one message, the caller gets no
    // exception, and the row stays.
    EXPECT_NO_THROW(note->Delete());
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Note WHERE C_ID = 80")).toInt(), 1);
    EXPECT_EQ(messages.size(), 1);
    // Called directly, the check does throw, with the exception that stands for a silent abort.
    // The count of messages stays at one, so it told the user nothing itself.
    EXPECT_THROW(note->CheckForDelete(), EAbort);
    EXPECT_EQ(messages.size(), 1);
    TUserRights::SetInfoShower(before);
}

} // namespace
