// The record base: the kind's answers, default orders, the link texts, the
// loaded contact and folder lists and how they follow renamed and deleted
// folders.

#include "Folder.h"
#include "InfoTypes.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "qvDomainNotificationMgr.h"

#include <cfloat>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Tests the record base through the note and task kinds and through the base class itself. The
// plain tests ask for class-level answers and exact order values. The tests on InfoObjectTest put
// rows into the fixture's data file, load or create records, and compare the lists in memory with
// the columns a save writes. Folders and contacts live in a record as lists, which saving turns
// into text. A folder renamed or deleted through an object of its own must reach a note already
// loaded without marking that note as changed.
uint64_t Bits(double AValue)
{
    uint64_t bits = 0;
    // Copying the bytes gives the exact bit pattern; reading the double through an integer pointer
    // would break the aliasing rules.
    std::memcpy(&bits, &AValue, sizeof bits);
    return bits;
}

TEST(InfoObjectOrderTest, TheDefaultOrderSpreadsKeysOverThePositiveDoubles)
{
    // The step for one key is DBL_MAX / 2147483647. In the bits, 0x7E0 stands for the exponent 993
    // and the fraction 0x200000 for 2^-31, so the step is 2^993 * (1 + 2^-31).
    EXPECT_EQ(Bits(TInfoObject::GetDefaultOrder(1)), 0x7E00000000200000ULL);
    EXPECT_EQ(TInfoObject::GetDefaultOrder(1), 8.371160997540839e+298);
    EXPECT_EQ(TInfoObject::GetDefaultOrder(2), 2 * TInfoObject::GetDefaultOrder(1));
    EXPECT_EQ(TInfoObject::GetDefaultOrder(0), 0.0);
    // The quotient in double precision would overflow to infinity here.
    EXPECT_EQ(TInfoObject::GetDefaultOrder(2147483647), DBL_MAX);
    // The largest key but one stays below the cap, so capping the last key does not give two keys
    // the same order.
    EXPECT_LT(TInfoObject::GetDefaultOrder(2147483646), DBL_MAX);
}

TEST(InfoObjectKindTest, TheKindAnswersAndTheBaseLeavesTheKindsOwnOnesOpen)
{
    TInfoClass note = TTestNote::InfoClass();
    EXPECT_EQ(note->GetTableName(), QStringLiteral("V_Note"));
    EXPECT_EQ(note->InfoTypeID(), 5);
    EXPECT_FALSE(note->CanShowAsTreeView());
    EXPECT_TRUE(TTestTask::InfoClass()->CanShowAsTreeView());
    EXPECT_EQ(note->DefaultStretchColumnFieldName(), QStringLiteral("C_Title"));
    EXPECT_EQ(note->GetCommentFieldDisplayName(), QStringLiteral("C&omment"));

    // The base answers -1 for its ID but throws for the GUID and the plural name, which a kind has
    // to supply itself.
    TInfoClass base = TInfoObject::InfoClass();
    EXPECT_EQ(base->InfoTypeID(), -1);
    EXPECT_THROW(base->InfoTypeGUID(), EAbstractError);
    EXPECT_THROW(base->InfoTypePluralName(), EAbstractError);
    // The ID is found from the class name alone; a name without a kind ID gives -1, the same
    // answer as the base.
    EXPECT_EQ(TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TFavoriteURL")), 11);
    EXPECT_EQ(TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TFolder")), -1);
}

class InfoObjectTest : public TRecordModelFileTest {
protected:
    void Listen(TInfoObject* ANote)
    {
        // The handler is known by the pair of this and &FCalls, not by its lambda, so a later
        // detach can build an equal method from the same pair.
        ANote->AttachFoldersModifiedEvent(
            TMethod::Make<TOnAssociatedInfosModifiedEvent>(this, &FCalls, [this](TInfoObject*) { ++FCalls; }));
    }
    int FCalls = 0;
};

TEST_F(InfoObjectTest, TheLinkTextsKeepWholeItemsAndTheirOrder)
{
    auto note = TTestNote::Create(NullID, false);
    note->SetFolderIDs({3, 17, 105});
    EXPECT_EQ(note->FolderIDs(), QStringLiteral("3,17,105"));

    // 50 keys of four digits and one of six make exactly 256 characters.
    TIntegerDynArray keys(50, 1000);
    keys << 100000;
    note->SetFolderIDs(keys);
    EXPECT_EQ(note->FolderIDs().size(), 256);
    // A seventh digit would make 257 characters, so the whole last key goes, with its comma: 50 *
    // 4 + 49 = 249.
    keys.last() = 1000000;
    note->SetFolderIDs(keys);
    EXPECT_EQ(note->FolderIDs().size(), 249);
    EXPECT_FALSE(note->FolderIDs().endsWith(QStringLiteral(",")));

    // 100 names of three letters and one of twelve make 512 characters.
    TStringDynArray names(100, QStringLiteral("Ann"));
    names << QStringLiteral("Zoe Abcdefgh");
    note->SetContactNames(names);
    EXPECT_EQ(note->ContactNames().size(), 512);
    // One more letter would make 513, so the last name is dropped with its two-character
    // separator: 100 * 3 + 99 * 2 = 498.
    names.last() += QLatin1Char('c');
    note->SetContactNames(names);
    EXPECT_EQ(note->ContactNames().size(), 498);

    note->Contacts()->Add(7, QStringLiteral("walter"));
    note->Contacts()->Add(3, QStringLiteral("Anna"));
    // Key 7 is already listed, so this call changes neither its place nor its name.
    note->Contacts()->Add(7, QStringLiteral("again"));
    // An empty name is accepted and shown as Untitled.
    note->Contacts()->Add(9, QString());
    EXPECT_EQ(note->Contacts()->IDs(), TIntegerDynArray({7, 3, 9}));
    // Names() sorts its text, while IDs() and NameArray() keep the order of adding.
    EXPECT_EQ(note->Contacts()->Names(), QStringLiteral("Anna, Untitled, walter"));
    note->SetContactNames(note->Contacts()->NameArray());
    EXPECT_EQ(note->ContactNames(), QStringLiteral("walter, Anna, Untitled"));
}

TEST_F(InfoObjectTest, ASavedRecordWritesItsListsIntoItsRowAndGetsItsDefaultOrder)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertContact(4, QStringLiteral("Bob"));
    auto note = TTestNote::Create(NullID, false);
    EXPECT_FALSE(note->IsPrivate());
    EXPECT_EQ(note->Priority(), TXoPriority::xopNormal);
    EXPECT_EQ(note->Creator(), DBFile().UserID());
    note->SetName(QStringLiteral("plan"));
    note->Folders()->Add(20);
    note->Folders()->Add(TInfoTypeMgr::Sole()->GetDefaultFolderID(5));
    note->Contacts()->Add(4, QStringLiteral("Bob"));
    note->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
              QStringLiteral("20,%1").arg(TInfoTypeMgr::Sole()->GetDefaultFolderID(5)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
              QStringLiteral("Bob"));
    // Index 1 is the second folder added, the default one; the list hands out a folder object
    // although Add was given just its key.
    EXPECT_EQ(note->Folders()->Folders(1)->Name(), QStringLiteral("Default Group"));
    EXPECT_TRUE(note->Folders()->Folders(1)->IsDefault());
    EXPECT_FALSE(note->Modified());

    auto task = TTestTask::Create(NullID, false);
    task->Save();
    EXPECT_EQ(task->Order(), TInfoObject::GetDefaultOrder(task->Key()));
    EXPECT_EQ(task->ParentID(), NullID);
    // A task can be shown as a tree and has a parent field; a note cannot and answers null.
    ASSERT_NE(task->ParentIDField(), nullptr);
    EXPECT_EQ(note->ParentIDField(), nullptr);
}

TEST_F(InfoObjectTest, RenamedAndDeletedFoldersChangeTheLoadedListsOnly)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertFolder(21, QStringLiteral("Home"));
    InsertNote(70, QStringLiteral("linked"));
    // The values are the kind's ID (5 for notes), the record and the folder.
    Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 70, 20)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 70, 21)")});
    auto note = TTestNote::Create(70, false);
    // Loaded by name.
    EXPECT_EQ(note->Folders()->NameArray(), TStringDynArray({QStringLiteral("Home"), QStringLiteral("Work")}));
    // Reading the list must not count as a change.
    EXPECT_FALSE(note->Modified());
    // Attached after the first read, so the counter starts with the rename.
    Listen(note.get());

    auto folder = TFolder::Create(20, false);
    folder->SetName(QStringLiteral("Office"));
    folder->Save();
    EXPECT_EQ(note->Folders()->NameArray(), TStringDynArray({QStringLiteral("Home"), QStringLiteral("Office")}));
    EXPECT_EQ(FCalls, 1);
    EXPECT_FALSE(note->Modified());

    TFolder::Create(21, false)->Delete();
    EXPECT_EQ(note->Folders()->IDs(), TIntegerDynArray({20}));
    EXPECT_EQ(FCalls, 2);
    EXPECT_FALSE(note->Modified());
    // The note's row outlives one of its folders.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = 70")).toString(),
              QStringLiteral("linked"));

    // A change by the user marks the record and tells the listener once.
    note->Folders()->Add(TInfoTypeMgr::Sole()->GetDefaultFolderID(5));
    EXPECT_EQ(FCalls, 3);
    EXPECT_TRUE(note->Modified());
    // The pair is the same as in Listen but the lambda is empty: were the old handler still
    // attached, the deletion below would raise the count to 4.
    note->DetachFoldersModifiedEvent(
        TMethod::Make<TOnAssociatedInfosModifiedEvent>(this, &FCalls, [](TInfoObject*) {}));
    note->Folders()->DeleteByID(20);
    EXPECT_EQ(FCalls, 3);
}

TEST_F(InfoObjectTest, ACopyTakesTheListsAsChangesOfItsOwn)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertNote(72, QStringLiteral("source"));
    Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 72, 20)")});
    auto source = TTestNote::Create(72, false);
    auto copy = TTestNote::Create(source.get(), false);
    // Makes the save store a record under a key of its own instead of writing over record 72.
    copy->SetAsNew();
    EXPECT_EQ(copy->Folders()->IDs(), TIntegerDynArray({20}));
    EXPECT_TRUE(copy->FoldersModified());
    EXPECT_FALSE(source->FoldersModified());
    copy->Save();
    EXPECT_NE(copy->Key(), 72);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = %1").arg(copy->Key())).toString(),
              QStringLiteral("20"));
}

TEST_F(InfoObjectTest, OldPrivateIsTheFlagAsLoadedOrLastSaved)
{
    InsertNote(71, QStringLiteral("secret"), false, true);
    auto note = TTestNote::Create(71, false);
    EXPECT_TRUE(note->OldPrivate());
    // Changes the current flag; the old one follows with the save, so until then the two can be
    // compared.
    note->SetIsPrivate(false);
    EXPECT_TRUE(note->OldPrivate());
    note->Save();
    EXPECT_FALSE(note->OldPrivate());
}

} // namespace
