/*
 * Drives a domain object list through marking, saving, uniqueness checks and loading, and compares
 * the result with an in-memory store. The list collects changed and added objects and deletion
 * marks, and one Save writes the changes first and the deletes last. The store's log reveals that
 * order, while its rows reveal what was really written. Each test creates its own environment
 * before the list and its objects, since both work on the store it sets up.
 */
#include "DomainTestSupport.h"
#include "qvDomainDataSet.h"
#include "qvDomainObjectList.h"

#include <gtest/gtest.h>

namespace {

// The test prefixes, and C_Name of the test table unique.
class TUniqueNameSchema : public TTestSchema {
public:
    TUniqueNameSchema()
    {
        // The unique definition refers to the same field definition object that the table holds,
        // so the field has to be created and added before the constraint is built from it.
        auto* table = new TqvTableDef(QStringLiteral("T_TestItem"));
        auto* name = new TqvFieldDef(QStringLiteral("C_Name"), QStringLiteral("Name"), TFieldType::ftString, false, 40);
        table->FieldDefs().Add(name);
        auto* unique = new TqvUniqueDef();
        unique->Add(name);
        table->UniqueDefs().Add(unique);
        TableDefs().Add(table);
    }
};

// The writes the store saw, in order.
QStringList Writes()
{
    QStringList writes;
    // Other log entries are skipped, so a test can compare the exact sequence of writes.
    for (const QString& entry : TMemStore::Instance().Log)
        if (entry == QLatin1String("Insert") || entry == QLatin1String("Update") || entry == QLatin1String("Delete"))
            writes << entry;
    return writes;
}

// Loads a stored row as an object and hands it to the list. The smart pointer lets go only after
// the list has taken the object, so a throwing add would not leak it. The returned pointer is for
// use in the test and is not to be deleted.
TTestItem* Stored(TDomainObjectList& AList, int32_t AKey)
{
    auto object = TTestItem::Create(AKey, false);
    AList.AddDomainObject(object.get());
    return object.release();
}

TEST(DomainObjectList, ANewObjectMarkedForDeletionIsNeitherWrittenNorCounted)
{
    TDomainTestEnvironment env;
    TDomainObjectList list;
    TTestItem* fresh = TTestItem::Create(NullID, false).release();
    list.RegisterAdded(fresh);
    fresh->SetName(QStringLiteral("draft"));
    EXPECT_TRUE(list.Modified());

    // A marked object without a row has nothing to delete and nothing worth inserting. It is
    // counted as marked, but its pending name no longer makes the list modified.
    list.RegisterDeleted(fresh);
    list.RegisterDeleted(fresh); // a second mark changes nothing
    EXPECT_EQ(list.DeletedCount(), 1);
    EXPECT_FALSE(list.Modified());
    list.Save();
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 0);

    // Save left the marked new object in the list, so lifting the mark brings its unsaved draft
    // back and the list is modified again.
    list.UnRegisterDeleted(fresh);
    EXPECT_TRUE(list.Modified());
}

TEST(DomainObjectList, MarkedStoredObjectsAreDeletedAfterEveryChangedObjectWasSaved)
{
    TDomainTestEnvironment env;
    env.AddItem(1, QStringLiteral("one"));
    env.AddItem(2, QStringLiteral("two"));
    env.AddItem(3, QStringLiteral("three"));
    TDomainObjectList list;
    TTestItem* one = Stored(list, 1);
    TTestItem* two = Stored(list, 2);
    TTestItem* three = Stored(list, 3);
    EXPECT_FALSE(list.Modified());

    list.RegisterDeleted(one); // marked first, in list order before the changed ones
    EXPECT_TRUE(list.Modified());
    two->SetName(QStringLiteral("two changed"));
    three->SetCount(33);
    TTestItem* added = TTestItem::Create(NullID, false).release();
    added->SetName(QStringLiteral("four"));
    list.AddDomainObject(added);

    // Cleared after loading so that the log shows the writes of Save alone.
    TMemStore::Instance().Log.clear();
    list.Save();
    // The two updates and the insert follow list order. The delete of object 1 comes last although
    // it was marked first and stands first in the list.
    EXPECT_EQ(Writes(), (QStringList{"Update", "Update", "Insert", "Delete"}));
    TMemStore& store = TMemStore::Instance();
    EXPECT_EQ(store.FindRow(QStringLiteral("T_TestItem"), 1), nullptr);
    EXPECT_EQ(store.Value(QStringLiteral("T_TestItem"), 2, QStringLiteral("C_Name")).toString(), "two changed");
    EXPECT_EQ(store.Value(QStringLiteral("T_TestItem"), 3, QStringLiteral("C_Count")).toInt(), 33);
    // Three rows to begin with, one inserted and one deleted.
    EXPECT_EQ(store.RowCount(QStringLiteral("T_TestItem")), 3);

    // The deleted object left the list: nothing is pending, a second save writes nothing.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetObjectByID(1), nullptr);
    EXPECT_EQ(list.DeletedCount(), 0);
    EXPECT_FALSE(list.Modified());
    store.Log.clear();
    list.Save();
    EXPECT_TRUE(Writes().isEmpty());
}

TEST(DomainObjectList, AFailedSaveStopsAndKeepsWhatWasSavedBefore)
{
    TDomainTestEnvironment env;
    env.AddItem(1, QStringLiteral("one"));
    env.AddItem(2, QStringLiteral("two"));
    TDomainObjectList list;
    TTestItem* one = Stored(list, 1);
    TTestItem* two = Stored(list, 2);
    one->SetName(QStringLiteral("one changed"));
    two->SetName(QStringLiteral("two changed"));
    // Makes the second object fail while its values are being encoded, after the first has already
    // been written.
    two->EncodeFailure = QStringLiteral("disk full");
    env.AddItem(3, QStringLiteral("three"));
    list.RegisterDeleted(Stored(list, 3));

    EXPECT_THROW(list.Save(), Exception);
    TMemStore& store = TMemStore::Instance();
    // The list does not undo earlier writes: object 1 keeps its new name in the store while row 2
    // still reads "two". A caller that wants all or nothing needs a transaction around Save.
    EXPECT_EQ(store.Value(QStringLiteral("T_TestItem"), 1, QStringLiteral("C_Name")).toString(), "one changed");
    EXPECT_EQ(store.Value(QStringLiteral("T_TestItem"), 2, QStringLiteral("C_Name")).toString(), "two");
    EXPECT_NE(store.FindRow(QStringLiteral("T_TestItem"), 3), nullptr); // the deletes never started
    EXPECT_TRUE(list.Modified()); // the failed object still holds its change, the mark stays
    EXPECT_EQ(list.DeletedCount(), 1);
}

TEST(DomainObjectList, UniquenessIsCheckedAgainstTheUnmarkedObjectsOfTheListOnly)
{
    TDomainTestEnvironment env;
    // Replaces the schema by one in which C_Name is unique, since the list takes its uniqueness
    // rules from the schema.
    TqvDataSchema::RegisterSoleClass<TUniqueNameSchema>();
    env.AddItem(1, QStringLiteral("stored elsewhere")); // in the store, not in the list
    env.AddItem(2, QStringLiteral("alpha"));
    TDomainObjectList list;
    TTestItem* alpha = Stored(list, 2);
    TTestItem* fresh = TTestItem::Create(NullID, false).release();
    list.AddDomainObject(fresh);

    fresh->SetName(QStringLiteral("stored elsewhere"));
    EXPECT_NO_THROW(list.Check(fresh)); // the database does not count
    EXPECT_NO_THROW(list.Check(alpha)); // an object never collides with itself
    fresh->SetName(QStringLiteral("alpha"));
    // The collision is found from either side, whichever of the two objects is checked.
    EXPECT_THROW(list.Check(fresh), EqvDupFieldValueException);
    EXPECT_THROW(list.Check(alpha), EqvDupFieldValueException);

    list.RegisterDeleted(alpha);
    EXPECT_NO_THROW(list.Check(fresh)); // a marked object does not count

    // Two new objects (both with the null key) do collide.
    list.UnRegisterDeleted(alpha);
    alpha->SetName(QStringLiteral("beta"));
    TTestItem* second = TTestItem::Create(NullID, false).release();
    list.AddDomainObject(second);
    second->SetName(QStringLiteral("alpha"));
    // The stored object is now "beta", so the only other "alpha" is the unsaved object created
    // first. Both have the null key, so equal keys alone must not be taken to mean the same
    // object.
    EXPECT_THROW(list.Check(second), EqvDupFieldValueException);
    EXPECT_TRUE(list.Exists(QStringLiteral("C_Name"), QStringLiteral("beta"), nullptr, NullID));
    // The last argument leaves out the object with that key. Object 2 is the only "beta", so the
    // answer changes from true to false.
    EXPECT_FALSE(list.Exists(QStringLiteral("C_Name"), QStringLiteral("beta"), nullptr, 2));
}

TEST(DomainObjectList, ObjectsComeFromTheRowsOfADomainDataSet)
{
    TDomainTestEnvironment env;
    env.AddItem(1, QStringLiteral("one"));
    env.AddItem(2, QStringLiteral("two"));
    IDataSetSourcePtr grid = MakeGridHolder({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
    TDomainDataSet dataSet(grid, TTestItem::ClassType(), false);

    // The second argument chooses between objects that look into the data set's own rows and
    // objects that own a copy of their row.
    TDomainObjectList shared(dataSet, true);
    TDomainObjectList copies(dataSet, false);
    ASSERT_EQ(shared.Count(), 2);
    ASSERT_EQ(copies.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shared.GetObject(i)->Key(), i + 1);
        EXPECT_FALSE(shared.GetObject(i)->OwnsDataHolder());
        EXPECT_EQ(copies.GetObject(i)->Key(), i + 1);
        EXPECT_TRUE(copies.GetObject(i)->OwnsDataHolder());
    }
    // Each shared object stays on its own row whatever the cursor does.
    dataSet.First();
    // The cursor is on row 1 now, yet the second shared object still reads row 2.
    EXPECT_EQ(shared.GetObject(1)->Name(), "two");
    EXPECT_EQ(shared.GetObjectByID(2), shared.GetObject(1));
}

} // namespace
