/*
 * Follows domain objects through their data mappers on save, delete, check and copy, with an
 * in-memory store that logs its transactions and can be told to fail the next commit. A save
 * encodes the object into its row, writes it inside a transaction, commits, and only then tells
 * the observers; a failure at any step must leave the store and the object as they were. Mappers
 * are found through a registry by domain class, so the tests swap behaviour by registering another
 * mapper class or setting a static hook. Registry, store, hooks and notification manager are
 * shared by the whole process, which is why the fixture resets them.
 */
#include "DomainTestSupport.h"

#include "qvErrorReport.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to TMemMapper. It exists as a class of its own so that a test can tell which
// registration was used.
class TOtherMapper : public TMemMapper {
    QV_DATA_MAPPER_CLASS(TOtherMapper)
};

// Plays the mapper for classes without a registration; a separate type keeps it distinct from the
// one registered for TTestItem.
class TDefaultMapper : public TMemMapper {
    QV_DATA_MAPPER_CLASS(TDefaultMapper)
};

// A mapper that keeps more for a failed save (a part that fails, then the
// name), and whose save puts two inherited saves of the same object, with a
// change between them, inside a transaction of its own.
class TKeepingMapper : public TMemMapper {
    QV_DATA_MAPPER_CLASS(TKeepingMapper)
public:
    // Static, because the mapper is created through the registry and the test never holds it. The
    // values last from one save to the next, so the test resets them itself.
    inline static QStringList Log;
    inline static bool FailAfterTheSaves = false;

    void Save(TDomainObject* AObject) override
    {
        // Declared before the transaction and therefore destroyed after it. When an exception
        // leaves Save, the transaction is rolled back first and the captured state is given back
        // afterwards, which is why the name is restored at depth 0. Swapping the two lines would
        // reverse that.
        const TSaveScope saving(*this, AObject);
        TqvTransactionScope trans(*GetConn());
        TMemMapper::Save(AObject);
        // Gives the second inherited save something to write, and leaves the object with a name
        // that differs from the captured one, so a missing restore would show.
        static_cast<TTestItem*>(AObject)->SetName(QStringLiteral("between the saves"));
        TMemMapper::Save(AObject);
        // Thrown before Commit, when both inherited saves have already succeeded. Their work must
        // still be undone, since the outer level was never committed.
        if (FailAfterTheSaves)
            throw EInvalidOperation(QStringLiteral("after the saves"));
        trans.Commit();
    }

protected:
    void CaptureSaveState(TDomainObject* AObject, TSaveState& AState) override
    {
        // The inherited state is captured first; the parts added here come on top of it. Leaving
        // out this call would lose what the base class gives back.
        TMemMapper::CaptureSaveState(AObject, AState);
        Log << QStringLiteral("captured");
        auto* item = static_cast<TTestItem*>(AObject);
        // The failing part is added before the name. The name can only come back if a failing part
        // does not stop the ones after it.
        AState.Add(QStringLiteral("giving back a part that fails"), [] {
            Log << QStringLiteral("failing part");
            throw EInvalidOperation(QStringLiteral("part failed"));
        });
        // The name is copied now, because the object's own name changes during the save. The
        // object is held as a plain pointer and has to live until the state has been given back.
        AState.Add(QStringLiteral("giving back the name"), [item, name = item->Name()] {
            Log << QStringLiteral("name at depth %1").arg(TMemStore::Instance().TransDepth());
            item->SetName(name);
        });
    }
};

// A domain class for which no mapper is registered, although its base class has one.
class TChildItem : public TTestItem {
    QV_DOMAIN_CLASS(TChildItem, TTestItem)
public:
    TChildItem() = default;
};

// Records what it hears.
class TRecordingObserver : public IDomainObserver {
public:
    void DomainInserted(TDomainObject* AObject) override { Heard << QStringLiteral("Inserted %1").arg(Key(AObject)); }
    void DomainUpdated(TDomainObject* AObject) override { Heard << QStringLiteral("Updated %1").arg(Key(AObject)); }
    void DomainDeleted(TDomainObject* AObject) override { Heard << QStringLiteral("Deleted %1").arg(Key(AObject)); }
    // Each handler goes through here, so every notification also takes a copy of the store's log.
    // A later notification overwrites the copy, so it describes only the latest one.
    int32_t Key(TDomainObject* AObject)
    {
        // What the store holds when the observer hears of the change.
        StoreLogWhenTold = TMemStore::Instance().Log;
        return AObject->Key();
    }
    QStringList Heard;
    QStringList StoreLogWhenTold;
};

class DataMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Notifications are registered per domain class and per kind of change, so three calls are
        // needed and each has its own counterpart in TearDown.
        TDomainNotificationMgr::Sole()->InsertNotification(&Observer, TTestItem::ClassType());
        TDomainNotificationMgr::Sole()->UpdateNotification(&Observer, TTestItem::ClassType());
        TDomainNotificationMgr::Sole()->DeleteNotification(&Observer, TTestItem::ClassType());
    }
    void TearDown() override
    {
        // The manager outlives the fixture, while Observer is a member of it. Without these calls
        // the manager would keep a pointer to a destroyed observer.
        TDomainNotificationMgr::Sole()->RemoveInsertNotification(&Observer, TTestItem::ClassType());
        TDomainNotificationMgr::Sole()->RemoveUpdateNotification(&Observer, TTestItem::ClassType());
        TDomainNotificationMgr::Sole()->RemoveDeleteNotification(&Observer, TTestItem::ClassType());
        // Tests replace the mapper of TTestItem, set a default mapper and install a commit message
        // shower that refers to local variables. All three are put back here, so that the next
        // test starts from TMemMapper with no default.
        TMapperRegistry::RegisterDefaultMapperClass(nullptr);
        TMapperRegistry::RegisterMapperClass(TTestItem::ClassType(), TMemMapper::ClassType());
        TDataMapper::SetCommitMessageShower(nullptr);
    }
    TDomainTestEnvironment Env;
    TRecordingObserver Observer;
};

TEST_F(DataMapperTest, SavingANewObjectInsertsOneRowWithAGeneratedKeyThenNotifies)
{
    auto item = TTestItem::Create(NullID, false);
    item->SetName(QStringLiteral("new"));
    // Clears what was logged up to here, so the comparison below sees the hooks of the save alone.
    item->HookLog.clear();
    item->Save();

    EXPECT_EQ(item->Key(), 100);
    // The generator is asked once, for the key column of the table, and its answer of 100 becomes
    // the key of both the object and the row.
    EXPECT_EQ(TCountingKeyGenerator::Requests, QStringList{QStringLiteral("T_TestItem.C_ID")});
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 1);
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 100, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("new")));
    // The whole list is compared, so order and count both matter: preparation comes before Encode,
    // and Decode runs last.
    EXPECT_EQ(item->HookLog, (QStringList{QStringLiteral("PrepareForSave"), QStringLiteral("BeforeSave"),
                                          QStringLiteral("Encode"), QStringLiteral("Decode")}));
    EXPECT_EQ(Observer.Heard, QStringList{QStringLiteral("Inserted 100")});
    // The observer heard of the row only after the commit.
    EXPECT_EQ(Observer.StoreLogWhenTold,
              (QStringList{QStringLiteral("BeginTrans"), QStringLiteral("Insert"), QStringLiteral("Commit")}));
    EXPECT_FALSE(item->Modified());
    // The row's set stays in insert state after the save, so that state does not tell whether the
    // object is new. The following save must update all the same and not insert a second row.
    EXPECT_EQ(item->DataHolder()->DataSet()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(item->InitNewObjectCount, 1);

    // The next save updates the same row.
    item->SetName(QStringLiteral("renamed"));
    item->Save();
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 1);
    EXPECT_EQ(Observer.Heard.last(), QStringLiteral("Updated 100"));
}

TEST_F(DataMapperTest, APreGeneratedKeyIsUsedOnceInsteadOfTheGenerator)
{
    auto item = TTestItem::Create(NullID, false);
    // A key set beforehand takes the place of the generated one. It is reset to NullID by the
    // save, so it cannot be used for another row, and the generator is not asked at all.
    item->SetPreGeneratedKey(4711);
    item->Save();
    EXPECT_EQ(item->Key(), 4711);
    EXPECT_EQ(item->PreGeneratedKey(), NullID);
    EXPECT_TRUE(TCountingKeyGenerator::Requests.isEmpty());
}

TEST_F(DataMapperTest, AnUpdateWritesOnlyTheChangedColumns)
{
    Env.AddItem(5, QStringLiteral("five"), QStringLiteral("note"), 2);
    // Loaded before the other user's change, so the object still holds the old note.
    auto item = TTestItem::Create(5, false);
    item->SetName(QStringLiteral("mine"));
    // Another user changes another column meanwhile.
    TMemStore::Instance().SetValue(QStringLiteral("T_TestItem"), 5, QStringLiteral("C_Note"), QStringLiteral("theirs"));
    // Writing all columns would put "note" back over "theirs". Only C_Name was changed, so only
    // that column may reach the store.
    item->Save();
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 5, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("mine")));
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 5, QStringLiteral("C_Note")),
              QVariant(QStringLiteral("theirs")));
}

TEST_F(DataMapperTest, AFailingSaveCommitsNothingNotifiesNobodyAndKeepsTheUsersRow)
{
    struct TCase {
        const char* Name;
        std::function<void(TTestItem*)> Arrange;
    };
    // The cases fail at successively later points: before anything is written, after the write,
    // just before the commit, and in the commit itself. The outcome has to be the same for all of
    // them.
    const QList<TCase> cases = {
        {"encode fails", [](TTestItem* AItem) { AItem->EncodeFailure = QStringLiteral("boom"); }},
        {"DoSave fails after writing",
         [](TTestItem*) { TMemMapper::OnDoSave = [](QString&, TDataMapper::TProc&) { throw Exception("boom"); }; }},
        {"procedure before commit fails",
         [](TTestItem*) {
             // The hook itself succeeds and only hands over a procedure that throws when the
             // mapper runs it, inside the still open transaction.
             TMemMapper::OnDoSave = [](QString&, TDataMapper::TProc& AProc) {
                 AProc = [] { throw Exception("boom"); };
             };
         }},
        {"commit fails", [](TTestItem*) { TMemStore::Instance().FailNextCommit = true; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each pass ends with a successful save under key 900, so that row has to go before the
        // next pass saves a new object under the same key.
        TMemStore::Instance().Table(QStringLiteral("T_TestItem")).Rows.clear();
        TMemMapper::OnDoSave = nullptr;
        Observer.Heard.clear();
        auto item = TTestItem::Create(NullID, false);
        item->SetName(QStringLiteral("typed"));
        item->SetPreGeneratedKey(900);
        c.Arrange(item.get());

        // The cases throw different classes, so the common base class is expected.
        EXPECT_THROW(item->Save(), Exception);
        EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 0);
        EXPECT_EQ(TMemStore::Instance().TransDepth(), 0);
        EXPECT_TRUE(Observer.Heard.isEmpty());
        // The object must be new again and have its pre-generated key back. Otherwise the retry
        // would update a row that does not exist, or ask the generator for another key.
        EXPECT_TRUE(item->IsNew());
        EXPECT_EQ(item->PreGeneratedKey(), 900);
        EXPECT_TRUE(item->Modified());
        EXPECT_EQ(item->Name(), QStringLiteral("typed"));
        const TDataSetState state = item->DataHolder()->DataSet()->State();
        // The row must stay open for editing, so the user can correct the input and save the same
        // object again.
        EXPECT_TRUE(state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);

        // Corrected, the same object saves.
        item->EncodeFailure.clear();
        TMemMapper::OnDoSave = nullptr;
        item->Save();
        // The retry uses the restored key, and exactly one notification is sent for both attempts
        // together.
        EXPECT_EQ(item->Key(), 900);
        EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 1);
        EXPECT_EQ(Observer.Heard, QStringList{QStringLiteral("Inserted 900")});
    }
}

TEST_F(DataMapperTest, AFailedSaveGivesBackTheStateCapturedOnceAfterTheRollbackPartByPart)
{
    TMapperRegistry::RegisterMapperClass(TTestItem::ClassType(), TKeepingMapper::ClassType());
    QStringList reported;
    // A part that fails while state is given back cannot throw to the caller, because the save's
    // own exception is already on its way. Such errors arrive here with the name of the part.
    SetHandledErrorShower(
        [&](const QString& AWhere, const QString& AMessage) { reported << AWhere + QStringLiteral(": ") + AMessage; });
    TKeepingMapper::Log.clear();
    TKeepingMapper::FailAfterTheSaves = true;
    auto item = TTestItem::Create(NullID, false);
    item->SetName(QStringLiteral("typed"));
    item->SetPreGeneratedKey(900);

    try {
        item->Save();
        ADD_FAILURE() << "the save went through";
    } catch (const EInvalidOperation& e) {
        // The failing part throws the same exception class, so only the message shows which of the
        // two errors came through.
        EXPECT_EQ(e.Message(), QStringLiteral("after the saves")) << "the save's own error reaches the caller";
    }
    // Captured once for the three saves; given back once the outer level was
    // rolled back, each part in turn although one failed.
    EXPECT_EQ(TKeepingMapper::Log,
              (QStringList{QStringLiteral("captured"), QStringLiteral("failing part"), QStringLiteral("name at depth 0")}));
    EXPECT_EQ(reported, QStringList{QStringLiteral("giving back a part that fails: part failed")});
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 0);
    EXPECT_TRUE(item->IsNew()) << "the key of the rolled-back row goes";
    EXPECT_EQ(item->PreGeneratedKey(), 900);
    EXPECT_TRUE(item->Modified());
    EXPECT_EQ(item->Name(), QStringLiteral("typed"));

    // Saved for good: nothing is given back.
    TKeepingMapper::Log.clear();
    TKeepingMapper::FailAfterTheSaves = false;
    item->Save();
    EXPECT_EQ(TKeepingMapper::Log, QStringList{QStringLiteral("captured")});
    EXPECT_EQ(item->Key(), 900);
    // A committed save keeps the name set between the two inherited saves, since the captured
    // state is dropped. The first of them inserts and the second updates, so the store holds one
    // row.
    EXPECT_EQ(item->Name(), QStringLiteral("between the saves"));
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 1);
}

TEST_F(DataMapperTest, AFailedUpdateKeepsModifiedAndTheStoredRow)
{
    Env.AddItem(5, QStringLiteral("five"));
    auto item = TTestItem::Create(5, false);
    item->SetName(QStringLiteral("mine"));
    TMemStore::Instance().FailNextCommit = true;
    EXPECT_THROW(item->Save(), EDatabaseError);
    // Modified has to survive the failure: the retry below writes the name only if the object
    // still counts as changed.
    EXPECT_TRUE(item->Modified());
    EXPECT_EQ(item->Key(), 5);
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 5, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("five")));
    item->Save();
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 5, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("mine")));
}

TEST_F(DataMapperTest, CommitMessageAndProcedureBeforeCommit)
{
    QStringList order;
    // The save hook can hand back a message to show and a procedure to run before the commit.
    // Setting a message is what sends the commit through the shower.
    TMemMapper::OnDoSave = [&](QString& AMessage, TDataMapper::TProc& AProc) {
        AMessage = QStringLiteral("Please wait");
        AProc = [&] { order << QStringLiteral("procedure at depth %1").arg(TMemStore::Instance().TransDepth()); };
    };
    TDataMapper::SetCommitMessageShower([&](const QString& AMessage, const TDataMapper::TProc& ACommit) {
        order << QStringLiteral("show ") + AMessage;
        // The shower receives the commit as a procedure and has to call it itself. The log entries
        // around the call show that the window stays open until the commit is done.
        ACommit();
        order << QStringLiteral("close");
    });
    auto item = TTestItem::Create(NullID, false);
    item->Save();
    // Depth 1 proves that the procedure ran inside the transaction and before the commit, which
    // would have brought the depth to 0.
    EXPECT_EQ(order, (QStringList{QStringLiteral("show Please wait"), QStringLiteral("procedure at depth 1"),
                                  QStringLiteral("close")}));
    EXPECT_EQ(TMemStore::Instance().CommittedCount, 1);

    // A commit that fails behind the message is a failed save.
    order.clear();
    TMemStore::Instance().FailNextCommit = true;
    item->SetName(QStringLiteral("again"));
    Observer.Heard.clear();
    // The error has to pass out through the shower to the caller, with the transaction rolled back
    // and the change still marked as unsaved.
    EXPECT_THROW(item->Save(), EDatabaseError);
    EXPECT_TRUE(Observer.Heard.isEmpty());
    EXPECT_EQ(TMemStore::Instance().TransDepth(), 0);
    EXPECT_TRUE(item->Modified());

    // Without a message the procedure runs just before the commit, and no window shows.
    order.clear();
    // The message is left empty this time, so the installed shower must not be called: "show" and
    // "close" are missing from the order below. The name from the failed save is still waiting to
    // be written.
    TMemMapper::OnDoSave = [&](QString&, TDataMapper::TProc& AProc) {
        AProc = [&] { order << QStringLiteral("procedure"); };
    };
    item->Save();
    EXPECT_EQ(order, QStringList{QStringLiteral("procedure")});
}

TEST_F(DataMapperTest, DeleteNotifiesAfterTheCommitAndAFailedDeleteRollsBack)
{
    Env.AddItem(6, QStringLiteral("six"));
    auto item = TTestItem::Create(6, false);
    // The failed commit has to bring back the row that was already removed, and the observer must
    // hear nothing. The same object can then be deleted again, giving a single notification.
    TMemStore::Instance().FailNextCommit = true;
    EXPECT_THROW(item->Delete(), EDatabaseError);
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 1);
    EXPECT_TRUE(Observer.Heard.isEmpty());
    item->Delete();
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 0);
    EXPECT_EQ(Observer.Heard, QStringList{QStringLiteral("Deleted 6")});
}

TEST_F(DataMapperTest, RegistryMatchesTheExactClassNameOnly)
{
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TTestItem::ClassType()), TMemMapper::ClassType());
    // A subclass of a registered class has no mapper of its own: no default yet.
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TChildItem::ClassType()), nullptr);
    EXPECT_THROW(TDataMapper::GetDataMapper(TChildItem::ClassType()), EInvalidOperation);
    // Creating an object needs a mapper as well, so a class without one fails here already and not
    // only when it is saved.
    EXPECT_THROW(TChildItem::Create(NullID, false), EInvalidOperation);

    // The default serves classes without an entry of their own; TTestItem keeps the mapper
    // registered for it.
    TMapperRegistry::RegisterDefaultMapperClass(TDefaultMapper::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TChildItem::ClassType()), TDefaultMapper::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TTestItem::ClassType()), TMemMapper::ClassType());

    // A later registration replaces the earlier one.
    TMapperRegistry::RegisterMapperClass(TTestItem::ClassType(), TOtherMapper::ClassType());
    IDataMapperSourcePtr mapper = TDataMapper::GetDataMapper(TTestItem::ClassType());
    // TOtherMapper derives from TMemMapper, so the cast to the derived class is what proves the
    // replacement. The mapper also carries the domain class it was requested for.
    EXPECT_NE(dynamic_cast<TOtherMapper*>(mapper->DataMapper()), nullptr);
    EXPECT_EQ(mapper->DataMapper()->DomainClass(), TTestItem::ClassType());
}

TEST_F(DataMapperTest, CheckForSaveRunsTheSchemaWithARecordFinder)
{
    // Describes C_Name as required, at most 5 characters long and unique. The unique definition
    // refers to the same field definition as the table, so all three rules apply to one field.
    auto* table = new TqvTableDef(QStringLiteral("T_TestItem"));
    auto* name = new TqvFieldDef(QStringLiteral("C_Name"), QStringLiteral("Name"), TFieldType::ftString, true, 5);
    table->FieldDefs().Add(name);
    auto* unique = new TqvUniqueDef();
    unique->Add(name);
    table->UniqueDefs().Add(unique);
    TqvDataSchema::Sole()->TableDefs().Add(table);

    Env.AddItem(1, QStringLiteral("Ann"));
    auto item = TTestItem::Create(NullID, false);
    item->HookLog.clear();
    // The name is still empty, so the required rule fails first. Each following value gets past
    // one more rule: "Too long" has 8 characters against 5, "Ann" fits but is already stored, and
    // "Bob" meets all three.
    EXPECT_THROW(item->CheckForSave(), EqvFieldCannotBeNullException);
    // The object is prepared before it is checked, so values filled in at that stage count in the
    // check.
    EXPECT_EQ(item->HookLog.first(), QStringLiteral("PrepareForSave"));
    item->SetName(QStringLiteral("Too long"));
    EXPECT_THROW(item->CheckForSave(), EqvFieldSizeTooLongException);
    item->SetName(QStringLiteral("Ann"));
    EXPECT_THROW(item->CheckForSave(), EqvDupFieldValueException);
    item->SetName(QStringLiteral("Bob"));
    EXPECT_NO_THROW(item->CheckForSave());

    // The stored object itself is no duplicate of its own row.
    auto ann = TTestItem::Create(1, false);
    EXPECT_NO_THROW(ann->CheckForSave());
}

TEST_F(DataMapperTest, CopyDataHolderRules)
{
    // Different column counts: by name.
    TMemDataSet narrow;
    narrow.FieldDefs().Add(QStringLiteral("c_name"), TFieldType::ftString, 40);
    narrow.FieldDefs().Add(QStringLiteral("C_Extra"), TFieldType::ftInteger);
    narrow.CreateDataSet();
    narrow.AppendRecord({QStringLiteral("by name"), 7});
    IDataSetSourcePtr wide = MakeGridHolder({{1, QStringLiteral("old")}});
    wide->Edit();
    // c_name finds C_Name although the case differs, and C_Extra is passed over because the target
    // has no such field. C_ID keeps its 1, since the narrow set has nothing to put there.
    TDataMapper::CopyDataHolder(&narrow, wide->DataSet(), true);
    EXPECT_EQ(wide->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("by name"));
    EXPECT_EQ(wide->FieldByName(QStringLiteral("C_ID")).AsInteger(), 1);

    // Same columns, only modified fields: an unchanged field of the source does
    // not overwrite the destination; a written one does; a null clears.
    IDataSetSourcePtr source = MakeGridHolder({{1, QStringLiteral("source")}});
    IDataSetSourcePtr dest = MakeGridHolder({{1, QStringLiteral("dest")}});
    dest->FieldByName(QStringLiteral("C_Count")).DataSet()->Edit();
    // Gives the field a value, so that the null copied later has something to clear.
    dest->FieldByName(QStringLiteral("C_Count")).SetAsInteger(3);
    // Starts editing without writing anything, so no field counts as modified and the first copy
    // changes nothing.
    source->Edit();
    TDataMapper::CopyDataHolder(source, dest, true);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("dest"));
    source->FieldByName(QStringLiteral("C_Count")).Clear();
    // After these two writes the next copy has to carry over exactly C_Count and C_Data, while
    // C_Name keeps "dest".
    source->FieldByName(QStringLiteral("C_Data")).SetAsBytes(QByteArray("blob"));
    TDataMapper::CopyDataHolder(source, dest, true);
    EXPECT_TRUE(dest->FieldByName(QStringLiteral("C_Count")).IsNull()); // written: the null clears
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Data")).AsBytes(), QByteArray("blob"));
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("dest"));
    // A set that tracks changes itself is asked too: a field it reports as
    // changed is copied, although nothing wrote it since editing began.
    TTrackingDataSet* tracking = nullptr;
    IDataSetSourcePtr tracked = MakeTrackingHolder({{1, QStringLiteral("tracked")}}, tracking);
    tracked->Edit();
    TDataMapper::CopyDataHolder(tracked, dest, true);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("dest"));
    // Only the set's own list of changes is extended; the field itself is not written. The copy
    // before this line left the name alone, so the list makes the difference.
    tracking->Changed << QStringLiteral("C_Name");
    TDataMapper::CopyDataHolder(tracked, dest, true);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("tracked"));
    // All fields: every differing value is copied, except into read-only
    // (computed) fields.
    dest->FieldByName(QStringLiteral("C_Note")).SetReadOnly(true);
    // Gives the source a value that differs from the read-only field. The copy has to skip that
    // field without an error and still carry over the others.
    source->FieldByName(QStringLiteral("C_Note")).SetAsString(QStringLiteral("computed elsewhere"));
    TDataMapper::CopyDataHolder(source, dest, false);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("source"));
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Note")).AsString(), QString());

    // Same count, other order: by name, never by position.
    TMemDataSet swapped;
    // Puts the name first and the key second, with the same six columns otherwise. Copying by
    // position would send "source" to C_ID and 1 to C_Name.
    for (int i : {1, 0, 2, 3, 4, 5})
        swapped.FieldDefs().Add(TestItemFieldDefs()[i].Name(), TestItemFieldDefs()[i].DataType());
    swapped.CreateDataSet();
    swapped.Insert();
    TDataMapper::CopyDataHolder(source->DataSet(), &swapped, false);
    EXPECT_EQ(swapped.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("source"));
    EXPECT_EQ(swapped.FieldByName(QStringLiteral("C_ID")).AsInteger(), 1);
}

} // namespace

namespace {

// A class of its own, so that an entry found later can only come from the test that registers it
// here.
class TLeftBehindItem : public TTestItem {
    QV_DOMAIN_CLASS(TLeftBehindItem, TTestItem)
public:
    TLeftBehindItem() = default;
};

} // namespace

// The test programs put the registries back after each test, whatever a test left.
TEST(RegistriesBetweenTests, ATestLeavesAMapperRegistrationBehind)
{
    // Neither registration is undone, on purpose. The test after this one relies on running later
    // in the same process, as gtest does by default for tests in the order they are defined; run
    // alone, it finds nothing to check.
    TMapperRegistry::RegisterMapperClass(TLeftBehindItem::ClassType(), TOtherMapper::ClassType());
    TDomainClassRegistry::RegisterClass(TLeftBehindItem::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TLeftBehindItem::ClassType()), TOtherMapper::ClassType());
}

TEST(RegistriesBetweenTests, TheNextTestDoesNotSeeIt)
{
    // Both registries are looked at, since the mapper entry and the class entry are separate and
    // each has to be put back.
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TLeftBehindItem::ClassType()), nullptr);
    EXPECT_EQ(TDomainClassRegistry::FindClass(QStringLiteral("TLeftBehindItem")), nullptr);
}
