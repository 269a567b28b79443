// Mappers, gateways and the record finder on a real embedded database.

#include "DateTimeCore.h"
#include "DomainTestSupport.h"
#include "FbConnectionFixture.h"

#include "qvDataGatewayBase.h"
#include "qvMapperRegistry.h"
#include "qvMultiLang.h"
#include "qvRecordFinder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Borrowed pointer to the fixture's connection. The mapper and key generator below are registered
// as classes, so no connection is handed to them and they read it here. SetUp sets it before any
// save, and TearDown clears it before the connection closes.
TqvConnectionBase* GConn = nullptr;

// The product's way: the next value of the table's generator.
class TGeneratorKeyGenerator : public TKeyGeneratorBase {
public:
    int32_t NextID(const QString& ATableName, const QString& /*AIDFieldName*/) override
    {
        // Counted so that a test can tell whether a save asked for a key at all.
        ++Calls;
        QString table = ATableName;
        // Cuts the prefix so that T_DbItem leads to G_DbItem_ID, the generator that SetUp creates.
        // A name without the prefix is used whole.
        if (table.startsWith(QStringLiteral("T_"), Qt::CaseInsensitive))
            table = table.mid(2);
        // RDB$DATABASE holds exactly one row, so the statement gives one value. GEN_ID adds 1 and
        // returns the new value, 11 when the generator stands at 10. A rollback does not take that
        // step back, so a failed save leaves a gap in the keys.
        IDataSetSourcePtr row = GConn->ExecuteQuery(
            QStringLiteral("SELECT GEN_ID(G_%1_ID, 1) FROM RDB$DATABASE").arg(table), TqvDataSetType::dstReader);
        return static_cast<int32_t>(row->Fields()[0]->AsLargeInt());
    }
    // Static so that tests can read it without holding the registered instance. It outlives a
    // test, which is why SetUp sets it back to 0.
    static int Calls;
};
int TGeneratorKeyGenerator::Calls = 0;

// Sends the library's mapper to the test connection and lets a test break a save halfway through.
class TDbMapper : public TDataMapper {
    QV_DATA_MAPPER_CLASS(TDbMapper)
public:
    // Shared by all instances of the mapper. A hook left set would act on later tests too, so
    // TearDown clears it.
    static std::function<void(TDomainObject*)> OnDoSave;

protected:
    TqvConnectionBase* GetConn() override { return GConn; }
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override
    {
        // The inherited work comes first. A hook that throws therefore does so after that work and
        // before Save returns, and the failure test can check that it was undone.
        TDataMapper::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
        if (OnDoSave)
            OnDoSave(AObject);
    }
};
std::function<void(TDomainObject*)> TDbMapper::OnDoSave;

class TDbItem : public TDomainObject {
    QV_DOMAIN_CLASS(TDbItem, TDomainObject)
public:
    TDbItem() = default;
    QString Note() const { return FieldByName(QStringLiteral("C_Note")).AsString(); }
    void SetNote(const QString& AValue) { FieldByName(QStringLiteral("C_Note")).SetAsString(AValue); }
    int32_t Count() const { return GetIntegerFieldValue(QStringLiteral("C_Count")); }
    void SetCount(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_Count"), AValue); }
    // Tells a new object from a loaded one: 1 after creating a new object, 0 after loading a
    // stored row.
    int InitNewObjectCount = 0;

protected:
    // Gives new objects a count of 1. Setting it here does not make the object count as modified,
    // but the value is still written with the inserted row.
    void InitNewObject() override
    {
        ++InitNewObjectCount;
        SetCount(1);
    }
};

// Writes down each notice as text while the call runs, such as "Updated 7". The list keeps the
// order of the notices and stays readable after the objects are gone.
class TRecorder : public IDomainObserver {
public:
    void DomainInserted(TDomainObject* AObject) override { Heard << QStringLiteral("Inserted %1").arg(AObject->Key()); }
    void DomainUpdated(TDomainObject* AObject) override { Heard << QStringLiteral("Updated %1").arg(AObject->Key()); }
    void DomainDeleted(TDomainObject* AObject) override { Heard << QStringLiteral("Deleted %1").arg(AObject->Key()); }
    QStringList Heard;
};

// Gives each test its own database, connection and registrations. GoogleTest builds a new fixture
// object for each test, so the recorder starts out empty.
class DomainDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPath = FDir.FilePath(QStringLiteral("domain.fdb"));
        CreateTestDatabase(FPath);
        FConn = std::make_unique<TqvFIBConnection>();
        FConn->Open(FPath, QStringLiteral("SYSDBA"), QString(), false);
        // The generator starts at 10, so the first generated key is 11 and stays clear of the
        // small keys that tests insert by hand.
        FConn->ExecuteScript(QStringLiteral(R"SQL(
CREATE TABLE T_DbItem (
  C_ID INTEGER NOT NULL PRIMARY KEY,
  C_Name VARCHAR(40),
  C_Note VARCHAR(200),
  C_Count INTEGER,
  C_Data BLOB SUB_TYPE BINARY
);
CREATE GENERATOR G_DbItem_ID;
SET GENERATOR G_DbItem_ID TO 10;
)SQL"));
        FConn->SchemaChanged();
        GConn = FConn.get();
        TqvDataSchema::RegisterSoleClass<TTestSchema>();
        TKeyGeneratorBase::RegisterSoleClass<TGeneratorKeyGenerator>();
        TGeneratorKeyGenerator::Calls = 0;
        // Ties the object class to the mapper class, which is how the saves of a TDbItem reach
        // TDbMapper and its hook.
        TMapperRegistry::RegisterMapperClass(TDbItem::ClassType(), TDbMapper::ClassType());
        // The three kinds of notice are registered one by one, and TearDown has to take back each
        // of them.
        TDomainNotificationMgr::Sole()->InsertNotification(&FRecorder, TDbItem::ClassType());
        TDomainNotificationMgr::Sole()->UpdateNotification(&FRecorder, TDbItem::ClassType());
        TDomainNotificationMgr::Sole()->DeleteNotification(&FRecorder, TDbItem::ClassType());
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it. A registration left behind
        // would leave the notification manager, which outlives the test, with a dangling pointer.
        TDomainNotificationMgr::Sole()->RemoveInsertNotification(&FRecorder, TDbItem::ClassType());
        TDomainNotificationMgr::Sole()->RemoveUpdateNotification(&FRecorder, TDbItem::ClassType());
        TDomainNotificationMgr::Sole()->RemoveDeleteNotification(&FRecorder, TDbItem::ClassType());
        TDbMapper::OnDoSave = nullptr;
        // Registering null takes the class out again, so the next test starts from its own
        // registrations. This is done while the connection is still open.
        TMapperRegistry::RegisterMapperClass(TDbItem::ClassType(), nullptr);
        TKeyGeneratorBase::RegisterSoleClass(nullptr);
        TqvDataSchema::RegisterSoleClass(nullptr);
        GConn = nullptr;
        FConn->Close();
    }

    // What another connection sees: the committed rows.
    QList<QVariantList> Committed(const QString& ASQL)
    {
        // A connection opened for this call sees what is committed by now. Rows that FConn has
        // written in an open transaction stay out of the result, while a query through FConn
        // itself would show them.
        TqvFIBConnection other;
        other.Open(FPath, QStringLiteral("SYSDBA"), QString(), false);
        QList<QVariantList> rows = Rows(other, ASQL);
        other.Close();
        return rows;
    }
    // Puts rows in place past the mapper: no key is drawn from the generator and the recorder
    // hears nothing, so both show only what the objects do.
    void Exec(const QString& ASQL) { FConn->ExecuteNonQueryInTrans(ASQL); }

    // Members are destroyed in reverse order, so the connection object goes before the directory
    // that holds its database file.
    TTestDir FDir;
    QString FPath;
    std::unique_ptr<TqvFIBConnection> FConn;
    TRecorder FRecorder;
};

TEST_F(DomainDbTest, ANewObjectInsertsOneRowWithTheGeneratorsKey)
{
    // Runs the same steps for both kinds of data set. The passes share one table and one recorder,
    // so the second pass finds the row and the notice of the first.
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        auto item = TDbItem::Create(NullID, online);
        EXPECT_TRUE(item->IsNew());
        EXPECT_EQ(item->InitNewObjectCount, 1);
        EXPECT_FALSE(item->Modified());
        item->SetName(online ? QStringLiteral("online") : QStringLiteral("offline"));
        item->Save();
        EXPECT_FALSE(item->IsNew());
        EXPECT_FALSE(item->Modified());
        EXPECT_EQ(item->InitNewObjectCount, 1);
        const int32_t key = item->Key();
        // The test never sets the count. The 1 in the row comes from InitNewObject and shows that
        // defaults are stored along with typed values.
        EXPECT_EQ(Committed(QStringLiteral("SELECT C_Name, C_Count FROM T_DbItem WHERE C_ID = %1").arg(key)),
                  (QList<QVariantList>{{item->Name(), 1}}));
        EXPECT_EQ(FRecorder.Heard.last(), QStringLiteral("Inserted %1").arg(key));
    }
    // The generator stood at 10, so two saves give 11 and 12. Two calls in total mean that each
    // insert asks for its key exactly once.
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem ORDER BY C_ID")), (QList<QVariantList>{{11}, {12}}));
    EXPECT_EQ(TGeneratorKeyGenerator::Calls, 2);
}

TEST_F(DomainDbTest, APreGeneratedKeyIsUsedInsteadOfTheGenerator)
{
    auto item = TDbItem::Create(NullID, false);
    item->SetPreGeneratedKey(500);
    item->Save();
    EXPECT_EQ(item->Key(), 500);
    // The save uses the key up and sets it back to NullID.
    EXPECT_EQ(item->PreGeneratedKey(), NullID);
    EXPECT_EQ(TGeneratorKeyGenerator::Calls, 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")), (QList<QVariantList>{{500}}));
}

TEST_F(DomainDbTest, LoadingByKeyAndByAnUnknownKey)
{
    // The count of 3 differs from the default of 1, so a default written over a loaded row could
    // be noticed.
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Count) VALUES (7, 'seven', 3)"));
    for (bool online : {false, true}) {
        auto item = TDbItem::Create(7, online);
        EXPECT_FALSE(item->IsNew());
        EXPECT_EQ(item->Name(), QStringLiteral("seven"));
        EXPECT_EQ(item->InitNewObjectCount, 0);
        // A loaded object can be changed at once, without a call to put its data set into edit
        // mode.
        EXPECT_EQ(item->DataHolder()->DataSet()->State(), TDataSetState::dsEdit);
        EXPECT_EQ(FConn->IsOnlineDataSet(item->DataHolder()), online);
        // The name is looked up through the class and the key alone, without going through the
        // object loaded above.
        EXPECT_EQ(TDbItem::ClassType()->GetDomainObjectName(7), QStringLiteral("seven"));

        // A key that no row has gives a new object.
        auto unknown = TDbItem::Create(999, online);
        // An unknown key raises nothing. Callers have to ask IsNew() to learn that no row was
        // found.
        EXPECT_TRUE(unknown->IsNew());
        EXPECT_EQ(unknown->InitNewObjectCount, 1);
    }
}

TEST_F(DomainDbTest, AnUpdateWritesOnlyTheChangedColumns)
{
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Note, C_Count) VALUES (7, 'seven', 'note', 3)"));
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Note, C_Count) VALUES (8, 'eight', 'note', 3)"));
    // Both objects are loaded before the other writer comes, so they still hold 'note' and 3. A
    // save that wrote every column would put those old values back.
    auto offline = TDbItem::Create(7, false);
    auto online = TDbItem::Create(8, true);
    offline->SetName(QStringLiteral("mine"));
    online->SetName(QStringLiteral("mine too"));
    // Another writer changes other columns of both rows meanwhile.
    {
        TqvFIBConnection other;
        other.Open(FPath, QStringLiteral("SYSDBA"), QString(), false);
        // The statement has no WHERE, so it changes both rows. It leaves C_Name alone, the one
        // column that the objects change.
        other.ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_DbItem SET C_Note = 'theirs', C_Count = 9"));
        other.Close();
    }
    offline->Save();
    online->Save();
    // Row 7 must read mine, theirs, 9: the name from the object and the rest from the other
    // writer. Writing the whole row would give mine, note, 3.
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_Name, C_Note, C_Count FROM T_DbItem ORDER BY C_ID")),
              (QList<QVariantList>{{QStringLiteral("mine"), QStringLiteral("theirs"), 9},
                                   {QStringLiteral("mine too"), QStringLiteral("theirs"), 9}}));
    EXPECT_EQ(FRecorder.Heard, (QStringList{QStringLiteral("Updated 7"), QStringLiteral("Updated 8")}));
}

TEST_F(DomainDbTest, AFailingSaveLeavesNothingCommittedAndNoNotification)
{
    // Throws once the inherited save has done its work, which is the point where a missing
    // rollback would show.
    TDbMapper::OnDoSave = [](TDomainObject*) { throw Exception(QStringLiteral("refused")); };
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        auto item = TDbItem::Create(NullID, online);
        item->SetName(QStringLiteral("typed"));
        EXPECT_THROW(item->Save(), Exception);
        EXPECT_TRUE(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")).isEmpty());
        // The same question on the saving connection, which would also see a row still waiting in
        // an open transaction. An empty result here means that the row was rolled back and not
        // just left uncommitted.
        EXPECT_TRUE(Rows(*FConn, QStringLiteral("SELECT C_ID FROM T_DbItem")).isEmpty());
        EXPECT_FALSE(FConn->InTransaction());
        EXPECT_TRUE(FRecorder.Heard.isEmpty());
        // The object keeps its state after the failure: still new, still modified, with the typed
        // text in place. The retry further down relies on this.
        EXPECT_TRUE(item->IsNew());
        EXPECT_TRUE(item->Modified());
        EXPECT_EQ(item->Name(), QStringLiteral("typed"));
    }
    // The same object saves once the fault is gone.
    TDbMapper::OnDoSave = nullptr;
    auto item = TDbItem::Create(NullID, false);
    item->SetName(QStringLiteral("typed"));
    // The hook is set only for the first attempt. The second Save runs on the same object, and the
    // single row found afterwards shows that the failed attempt added none.
    TDbMapper::OnDoSave = [](TDomainObject*) { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(item->Save(), Exception);
    TDbMapper::OnDoSave = nullptr;
    item->Save();
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_Name FROM T_DbItem")),
              (QList<QVariantList>{{QStringLiteral("typed")}}));
}

TEST_F(DomainDbTest, SavingARecordThatAnotherUserDeletedRaises)
{
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (7, 'seven')"));
    auto item = TDbItem::Create(7, false);
    // Deletes the row behind the object's back. The object still holds its loaded copy, so only
    // the save can find out that key 7 is gone.
    Exec(QStringLiteral("DELETE FROM T_DbItem"));
    item->SetName(QStringLiteral("mine"));
    // Written as try and catch because the message is compared too. It is matched with the string
    // store's text and not with a literal, so the test follows whatever wording the store gives.
    try {
        item->Save();
        ADD_FAILURE() << "a record that is gone was reported saved";
    } catch (const EqvDBException& e) {
        EXPECT_EQ(e.Message(), TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
    }
    // The save must not bring the deleted row back as a new one. The object stays modified, so the
    // user's input is not lost.
    EXPECT_TRUE(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")).isEmpty());
    EXPECT_TRUE(item->Modified());
}

TEST_F(DomainDbTest, DeleteRemovesTheRowAndNotifies)
{
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (7, 'seven')"));
    auto item = TDbItem::Create(7, false);
    item->Delete();
    EXPECT_TRUE(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")).isEmpty());
    // The recorder asks the object for its key during the call, so the key must still be readable
    // after the row is deleted.
    EXPECT_EQ(FRecorder.Heard, QStringList{QStringLiteral("Deleted 7")});
}

TEST_F(DomainDbTest, ASharedHolderObjectReadsItsOwnRowAfterTheCursorMoved)
{
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (1, 'one')"));
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (2, 'two')"));
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (3, 'three')"));
    // Sorted by key, so Last() stands on row 3 and First() on row 1. The object belongs to row 2,
    // and neither move leaves the cursor on its row by chance.
    IDataSetSourcePtr grid = TDataGateway::FindAll(FConn.get(), QStringLiteral("T_DbItem"), TqvDataSetType::dstOffline,
                                                   QStringLiteral("*"), QStringLiteral("C_ID"));
    // The object is built on the grid's own data set instead of loading a row for itself, so it
    // shares the cursor with the grid.
    auto item = TDbItem::Create(grid, 2);
    grid->Last();
    // The cursor is on 'three' by now. The object has to go by its key to find its row, as reading
    // at the cursor would give the wrong name.
    EXPECT_EQ(item->Name(), QStringLiteral("two"));
    grid->First();
    EXPECT_EQ(item->Key(), 2);

    // Saved from the grid, observers get a standalone copy.
    item->EnsureEditMode();
    item->SetName(QStringLiteral("zwei"));
    item->Save();
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_Name FROM T_DbItem WHERE C_ID = 2")),
              (QList<QVariantList>{{QStringLiteral("zwei")}}));
    EXPECT_EQ(FRecorder.Heard, QStringList{QStringLiteral("Updated 2")});
}

TEST_F(DomainDbTest, CheckForSaveFindsDuplicatesInTheTable)
{
    auto* table = new TqvTableDef(QStringLiteral("T_DbItem"));
    auto* name = new TqvFieldDef(QStringLiteral("C_Name"), QStringLiteral("Name"), TFieldType::ftString, true, 40);
    // A size of 0 sets no limit on the length, while C_Name may hold up to 40.
    auto* note = new TqvFieldDef(QStringLiteral("C_Note"), QStringLiteral("Note"), TFieldType::ftString, false, 0);
    table->FieldDefs().Add(name);
    table->FieldDefs().Add(note);
    auto* unique = new TqvUniqueDef();
    unique->Add(name);
    unique->Add(note);
    table->UniqueDefs().Add(unique);
    // Added to the sole schema, which SetUp registers anew for each test, so the rule does not
    // reach other tests.
    TqvDataSchema::Sole()->TableDefs().Add(table);
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Note) VALUES (1, 'Ann', NULL)"));
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Note) VALUES (2, 'O''Neil', 'x')"));

    auto item = TDbItem::Create(NullID, false);
    // The note is left null. Row 1 has a NULL note as well, and the pair counts as a duplicate
    // only if the lookup uses IS NULL, since = NULL is not true for any row in SQL.
    item->SetName(QStringLiteral("Ann"));
    try {
        item->CheckForSave();
        ADD_FAILURE();
    } catch (const EqvDupFieldValueException& E) {
        // The message joins the captions of the rule's fields with a plus sign. The field named by
        // the exception is the last one added, C_Note, as the rule sets no focused field.
        EXPECT_EQ(E.Message(), QStringLiteral("Name+Note cannot be duplicated!"));
        EXPECT_EQ(E.FieldName(), QStringLiteral("C_Note"));
    }
    // Ann with another note differs in one of the two fields, which is enough to pass. O'Neil with
    // x then matches row 2 in both, quote included.
    item->SetNote(QStringLiteral("other"));
    EXPECT_NO_THROW(item->CheckForSave());
    item->SetName(QStringLiteral("O'Neil"));
    item->SetNote(QStringLiteral("x"));
    EXPECT_THROW(item->CheckForSave(), EqvDupFieldValueException);

    // A stored record is no duplicate of itself.
    auto ann = TDbItem::Create(1, false);
    // Key 1 is left out of the search. Without that, a stored record would find its own row and
    // could not be saved again.
    EXPECT_NO_THROW(ann->CheckForSave());
}

TEST_F(DomainDbTest, GatewayStatements)
{
    TqvConnectionBase* conn = FConn.get();
    // These methods only build text, so T_A need not exist. The comparison is exact and includes
    // the spaces at the end.
    EXPECT_EQ(TDataGateway::FindAllSQL(QStringLiteral("T_A"), QStringLiteral("*"), QString()),
              QStringLiteral("SELECT * FROM T_A "));
    // An empty condition drops the word WHERE but keeps its space, hence the two spaces before
    // ORDER BY.
    EXPECT_EQ(
        TDataGateway::FindByWhereSQL(QStringLiteral("T_A"), QString(), QStringLiteral("*"), QStringLiteral("C_X")),
        QStringLiteral("SELECT * FROM T_A  ORDER BY C_X"));
    EXPECT_EQ(TDataGateway::FindByWhereSQL(QStringLiteral("T_A"), QString(), QStringLiteral("*"), QString()),
              QStringLiteral("SELECT * FROM T_A  "));
    EXPECT_EQ(TDataGateway::FindByWhereSQL(QStringLiteral("T_A"), QStringLiteral("C_X = 1"), QStringLiteral("C_ID"),
                                           QString()),
              QStringLiteral("SELECT C_ID FROM T_A WHERE C_X = 1 "));
    EXPECT_EQ(TDataGateway::FindSQL(QStringLiteral("T_A"), QStringLiteral("C_ID"), 5, QStringLiteral("*")),
              QStringLiteral("SELECT * FROM T_A WHERE C_ID = 5"));
    EXPECT_EQ(TDataGateway::FindByKeysSQL(conn, QStringLiteral("T_A"), QStringLiteral("C_ID"), {3, 1, 2},
                                          QStringLiteral("*")),
              QStringLiteral("SELECT * FROM T_A WHERE C_ID IN (3,1,2)"));
    // An empty list would give IN (), which is not valid SQL. A condition that is never true
    // returns no rows and still runs.
    EXPECT_EQ(TDataGateway::FindByKeysSQL(conn, QStringLiteral("T_A"), QStringLiteral("C_ID"), {}, QStringLiteral("*")),
              QStringLiteral("SELECT * FROM T_A WHERE 1<>1"));
    // FIRST 1 lets the server stop at the first match, as one row is enough to answer whether any
    // exist.
    EXPECT_EQ(
        TDataGateway::ExistsByWhereSQL(conn, QStringLiteral("T_A"), QStringLiteral("C_X = 1"), QStringLiteral("*")),
        QStringLiteral("SELECT FIRST 1 * FROM T_A WHERE C_X = 1"));
}

TEST_F(DomainDbTest, GatewayQueries)
{
    TqvConnectionBase* conn = FConn.get();
    const QString table = QStringLiteral("T_DbItem");
    // One arg() call fills every %1, so i = 2 inserts 2, 'n2' and 2. Row 4 is added without a
    // count, so its NULL meets no comparison on C_Count.
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name, C_Count) VALUES (%1, 'n%1', %1)").arg(i));
    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (4, 'O''Neil')"));

    auto keysOf = [](const IDataSetSourcePtr& AHolder) {
        QList<int> keys;
        for (AHolder->First(); !AHolder->Eof(); AHolder->Next())
            keys << AHolder->FieldByName(QStringLiteral("C_ID")).AsInteger();
        return keys;
    };
    EXPECT_EQ(keysOf(TDataGateway::FindAll(conn, table, TqvDataSetType::dstReader, QStringLiteral("*"),
                                           QStringLiteral("C_ID DESC"))),
              (QList<int>{4, 3, 2, 1}));
    QList<int> found =
        keysOf(TDataGateway::FindByKeys(conn, table, QStringLiteral("C_ID"), {3, 1}, TqvDataSetType::dstOffline));
    // Sorted before comparing because the call names no order: the keys were asked for as 3, 1 and
    // the rows may come either way.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<int>{1, 3}));
    EXPECT_TRUE(
        keysOf(TDataGateway::FindByKeys(conn, table, QStringLiteral("C_ID"), {}, TqvDataSetType::dstReader)).isEmpty());
    // More keys than one IN list takes.
    TIntegerDynArray many;
    for (int i = 0; i < 4000; ++i)
        many << i;
    // The keys 0 to 3999 include 1 to 4. A size of 4 shows that no row is lost or returned twice,
    // however the list is divided.
    EXPECT_EQ(
        keysOf(TDataGateway::FindByKeys(conn, table, QStringLiteral("C_ID"), many, TqvDataSetType::dstReader)).size(),
        4);
    EXPECT_EQ(
        keysOf(TDataGateway::FindByFieldValue(conn, table, QStringLiteral("C_Count"), 2, TqvDataSetType::dstReader)),
        QList<int>{2});
    EXPECT_EQ(keysOf(TDataGateway::FindByFieldValue(conn, table, QStringLiteral("C_Name"), QStringLiteral("O'Neil"),
                                                    TqvDataSetType::dstReader)),
              QList<int>{4});
    EXPECT_TRUE(TDataGateway::FieldValueExists(conn, table, QStringLiteral("C_Name"), QStringLiteral("O'Neil")));
    // The text is compared as a plain value and matches no name. Pasted in without quoting, it
    // would end the literal and make the condition true for every row.
    EXPECT_FALSE(TDataGateway::FieldValueExists(conn, table, QStringLiteral("C_Name"), QStringLiteral("' OR 1=1 --")));
    // The highest count is 3, so the two conditions lie on either side of it: above 2 finds row 3,
    // above 3 finds nothing.
    EXPECT_TRUE(TDataGateway::ExistsByWhere(conn, table, QStringLiteral("C_Count > 2")));
    EXPECT_FALSE(TDataGateway::ExistsByWhere(conn, table, QStringLiteral("C_Count > 3")));
    EXPECT_EQ(TDataGateway::GetFieldValue(conn, table, QStringLiteral("C_ID"), 2, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("n2")));
    // A missing row gives a null value and no exception. A stored NULL would read the same, so
    // callers cannot tell the two apart by the result.
    EXPECT_TRUE(
        TDataGateway::GetFieldValue(conn, table, QStringLiteral("C_ID"), 99, QStringLiteral("C_Name")).isNull());
}

TEST_F(DomainDbTest, RecordFinderConditions)
{
    TRecordFinder finder(FConn.get(), QStringLiteral("T_DbItem"), QStringLiteral("C_ID"));
    // Names are split at the semicolon and paired with the values by position. The last argument
    // is a key to leave out; NullID, as in the next call, adds no such part.
    EXPECT_EQ(
        finder.BuildCondition(QStringLiteral("C_Name;C_Count"), QVariantList{QStringLiteral("O'Neil"), 3}, nullptr, 5),
        QStringLiteral("(C_Name='O''Neil') AND (C_Count=3) AND (C_ID<>5)"));
    EXPECT_EQ(finder.BuildCondition(QStringLiteral("C_Name"), QVariant(), nullptr, NullID),
              QStringLiteral("(C_Name IS NULL)"));
    // Two names with a single value that is not a list cannot be paired, so this raises instead of
    // comparing only the first field.
    EXPECT_THROW(finder.BuildCondition(QStringLiteral("C_Name;C_Count"), QStringLiteral("one value"), nullptr, NullID),
                 EArgumentException);

    Exec(QStringLiteral("INSERT INTO T_DbItem (C_ID, C_Name) VALUES (5, 'five')"));
    auto five = TDbItem::Create(5, false);
    // With NullID as the key, the key to leave out is taken from the object, here 5.
    EXPECT_EQ(finder.BuildCondition(QStringLiteral("C_Name"), QStringLiteral("five"), five.get(), NullID),
              QStringLiteral("(C_Name='five') AND (C_ID<>5)"));
    // The only row is the object's own, so leaving it out finds nothing. The same search without
    // object and key finds it.
    EXPECT_FALSE(finder.Exists(QStringLiteral("C_Name"), QStringLiteral("five"), five.get(), 5));
    EXPECT_TRUE(finder.Exists(QStringLiteral("C_Name"), QStringLiteral("five"), nullptr, NullID));
    EXPECT_TRUE(finder.Exists(QStringLiteral("C_Note"), QVariant(), nullptr, NullID));
}

TEST_F(DomainDbTest, RecordFinderComparesDateAndTimeColumnsAsDateTimes)
{
    FConn->ExecuteScript(QStringLiteral(R"SQL(
CREATE TABLE T_DatedItem (
  C_ID INTEGER NOT NULL PRIMARY KEY,
  C_When TIMESTAMP,
  C_Day DATE,
  C_At TIME,
  C_Amount DOUBLE PRECISION
);
)SQL"));
    FConn->SchemaChanged();
    // No column list is given, so the values must follow the order of the columns in CREATE TABLE.
    Exec(
        QStringLiteral("INSERT INTO T_DatedItem VALUES (1, '2023-03-15 12:00:00', '2023-03-15', '12:00:00', 45000.5)"));
    TRecordFinder finder(FConn.get(), QStringLiteral("T_DatedItem"), QStringLiteral("C_ID"));

    // Fields hold date-times as day counts; the column's type makes them timestamps.
    const TDateTime noon = EncodeDateTime(2023, 3, 15, 12, 0, 0, 0);
    EXPECT_EQ(finder.BuildCondition(QStringLiteral("C_When"), noon, nullptr, NullID),
              QStringLiteral("(C_When='2023-03-15 12:00:00')"));
    // A number column keeps its number.
    EXPECT_EQ(finder.BuildCondition(QStringLiteral("C_Amount"), noon, nullptr, NullID),
              QStringLiteral("(C_Amount=45000.5)"));

    struct TCase {
        const char* Column;
        TDateTime Value;
        bool Found;
    };
    // The misses are close ones: noon + 1 is 45001.5, the same time a day later. A time alone is a
    // fraction of a day, so 12:00 is 0.5 and 13:00 must not match it.
    const TCase cases[] = {
        {"C_When", noon, true},
        {"C_When", noon + 1, false},
        {"C_Day", EncodeDate(2023, 3, 15), true},
        {"C_Day", EncodeDate(2023, 3, 16), false},
        {"C_At", EncodeTime(12, 0, 0, 0), true},
        {"C_At", EncodeTime(13, 0, 0, 0), false},
        {"C_Amount", 45000.5, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(finder.Exists(QString::fromLatin1(c.Column), c.Value, nullptr, NullID), c.Found);
    }
    // The value matches row 1, but that is also the key to leave out, and there is no other row.
    EXPECT_FALSE(finder.Exists(QStringLiteral("C_When"), noon, nullptr, 1));
    EXPECT_TRUE(
        finder.Exists(QStringLiteral("C_When;C_Day"), QVariantList{noon, EncodeDate(2023, 3, 15)}, nullptr, NullID));
}

} // namespace

namespace {

TEST_F(DomainDbTest, ASaveInsideAnOuterTransactionIsToldOnlyOnceThatCommits)
{
    // Rolled back around: nobody hears of a row that never was.
    {
        // The save below joins this transaction and its notice has to wait for the outcome.
        // Rollback drops the row and the waiting notice together.
        TqvTransactionScope outer(*FConn);
        auto item = TDbItem::Create(NullID, false);
        item->SetName(QStringLiteral("gone"));
        item->Save();
        EXPECT_TRUE(FRecorder.Heard.isEmpty()) << "not before the outer commit";
        outer.Rollback();
    }
    EXPECT_TRUE(FRecorder.Heard.isEmpty());
    EXPECT_TRUE(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")).isEmpty());

    // Committed around: told after the commit, even when the saved object is
    // gone by then.
    int32_t key = NullID;
    {
        // The inner block destroys the first object before the commit, so its notice cannot depend
        // on the object still being there.
        TqvTransactionScope outer(*FConn);
        {
            auto item = TDbItem::Create(NullID, false);
            item->SetName(QStringLiteral("kept"));
            item->Save();
            // Read from the object and not assumed to be 11, as the save rolled back above has
            // already drawn a value from the generator.
            key = item->Key();
        }
        // Loads the row before it is committed, which works because the same connection wrote it.
        auto second = TDbItem::Create(key, false);
        second->SetNote(QStringLiteral("note"));
        second->Save();
        EXPECT_TRUE(FRecorder.Heard.isEmpty());
        outer.Commit();
    }
    // Both notices arrive with the commit, in the order of the saves, and are not merged into one
    // although they concern the same key.
    EXPECT_EQ(FRecorder.Heard,
              QStringList({QStringLiteral("Inserted %1").arg(key), QStringLiteral("Updated %1").arg(key)}));
}

} // namespace

namespace {

TEST_F(DomainDbTest, BulkSavesInsideATransactionQueueNoNoticeButSavesOutsideOneStillTell)
{
    int32_t bulkKey = NullID;
    {
        TqvTransactionScope outer(*FConn);
        // Declared after the transaction, so it ends first. The commit below still happens while
        // the bulk scope is active.
        TDataMapper::TBulkSaveScope bulk;
        EXPECT_TRUE(TDataMapper::TBulkSaveScope::Active());
        auto item = TDbItem::Create(NullID, false);
        item->SetName(QStringLiteral("bulk"));
        item->Save();
        bulkKey = item->Key();
        outer.Commit();
    }
    EXPECT_FALSE(TDataMapper::TBulkSaveScope::Active()) << "the scope ends with its block";
    EXPECT_TRUE(FRecorder.Heard.isEmpty()) << "the caller refreshes its views itself";
    EXPECT_EQ(Committed(QStringLiteral("SELECT C_ID FROM T_DbItem")), (QList<QVariantList>{{bulkKey}}));

    // Without a transaction around, a save under the scope is told at once.
    TDataMapper::TBulkSaveScope bulk;
    auto item = TDbItem::Create(NullID, false);
    item->SetName(QStringLiteral("alone"));
    item->Save();
    // The list holds just this one notice, which also shows that the bulk save above was not told
    // late.
    EXPECT_EQ(FRecorder.Heard, QStringList({QStringLiteral("Inserted %1").arg(item->Key())}));
}

} // namespace
