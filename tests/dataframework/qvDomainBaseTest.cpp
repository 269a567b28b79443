/*
 * Checks how a domain object behaves on top of its data holder: creation, typed field access,
 * change handlers, saving through a mapper, cloning, mementos and freeing. Objects come from
 * Create in two main ways: by key, where the object gets a holder of its own, or on an existing
 * holder, whose rows and cursor it then shares with others. The classes below extend TTestItem
 * with an overridden table name and with handlers that record their runs. The fixture binds these
 * classes to TMemMapper before each test and unbinds them afterwards. Counters on the item, the
 * Ran list and static members of TMemMapper show which hooks ran and how often.
 */
#include "DomainTestSupport.h"

#include "qvErrorReport.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

namespace {

// A class whose statements go to a per-user view, for itself and its descendants.
class TViewItem : public TTestItem {
    QV_DOMAIN_CLASS(TViewItem, TTestItem)
public:
    TViewItem() = default;
    // Builds the name from the class passed in, not from TViewItem, which is what gives a
    // descendant its own view: TViewItemSub yields V_ViewItemSub. GetTableName does not go through
    // here and still yields T_ViewItemSub.
    static QString ClassGetActualTableName(TDomainClass AClass)
    {
        return QStringLiteral("V_") + AClass->GetTableNameWithoutPrefix();
    }
};

// Overrides nothing, so a V_ name reported for it can only come from the function inherited from
// TViewItem.
class TViewItemSub : public TViewItem {
    QV_DOMAIN_CLASS(TViewItemSub, TViewItem)
public:
    TViewItemSub() = default;
};

// Records the handlers that ran; the two handlers form a mutex pair.
class THandlerItem : public TTestItem {
    QV_DOMAIN_CLASS(THandlerItem, TTestItem)
public:
    THandlerItem() = default;
    // Handler names in the order they ran. Tests clear it before the change they examine, so
    // earlier runs do not count.
    QStringList Ran;
    // When set, NameChanged writes Note from inside its own run, the nested change that shows
    // whether the mutex holds NoteChanged back.
    bool NameWritesNote = false;
    void NameChanged()
    {
        // Recorded before the nested write, so that Name stands ahead of Note when both handlers
        // run.
        Ran << QStringLiteral("Name");
        if (NameWritesNote)
            SetNote(QStringLiteral("from name"));
    }
    void NoteChanged() { Ran << QStringLiteral("Note"); }
    // Takes itself off C_Name while the handlers of C_Name are being run, so the list changes
    // under the loop that walks it. Recording comes first, which leaves a trace of the one run it
    // gets.
    void SelfRemoving()
    {
        Ran << QStringLiteral("SelfRemoving");
        UnRegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(this, &THandlerItem::SelfRemoving));
    }
    // Takes NoteChanged off C_Name only; the registration on C_Note is not named in the call. It
    // must be registered ahead of NoteChanged to have an effect in the same pass.
    void RemovingNote()
    {
        Ran << QStringLiteral("RemovingNote");
        UnRegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(this, &THandlerItem::NoteChanged));
    }

protected:
    void RegisterFieldOnChanges() override
    {
        TTestItem::RegisterFieldOnChanges();
        // These run during creation, so NameChanged is ahead of whatever a test later adds to
        // C_Name.
        RegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(this, &THandlerItem::NameChanged));
        RegisterFieldOnChange(QStringLiteral("C_Note"), TMethod(this, &THandlerItem::NoteChanged));
        // Without the pair, a NameChanged that writes Note would set off NoteChanged as well, as
        // the mutex test shows once it unregisters the pair.
        RegisterMutexFieldOnChanges(TMethod(this, &THandlerItem::NameChanged),
                                    TMethod(this, &THandlerItem::NoteChanged));
    }
};

class DomainObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is reached through static calls and does not belong to the fixture, hence
        // the matching loop in TearDown.
        for (TDomainClass cls : {THandlerItem::ClassType(), TViewItem::ClassType(), TViewItemSub::ClassType()})
            TMapperRegistry::RegisterMapperClass(cls, TMemMapper::ClassType());
        // The names must be the ones the classes report: T_ plus the class name without its
        // leading T, and V_ for the class with the override. TViewItemSub gets no table, because
        // the tests only ask for its names.
        TMemStore::Instance().DefineTable(QStringLiteral("T_HandlerItem"), TestItemFieldDefs());
        TMemStore::Instance().DefineTable(QStringLiteral("V_ViewItem"), TestItemFieldDefs());
    }
    void TearDown() override
    {
        // Puts nullptr in place of TMemMapper for the same three classes as SetUp; a class added
        // to one list belongs in the other too.
        for (TDomainClass cls : {THandlerItem::ClassType(), TViewItem::ClassType(), TViewItemSub::ClassType()})
            TMapperRegistry::RegisterMapperClass(cls, nullptr);
    }
    // Built with the fixture before SetUp and destroyed after TearDown, so it spans both.
    // GoogleTest makes a new fixture for each test, and the tests count on that fresh start:
    // counters at 0 and 100 as the first generated key.
    TDomainTestEnvironment Env;
};

TEST_F(DomainObjectTest, NewObjectByNullKeyAndByUnknownKey)
{
    // No row has key 12345, and the outcome is the same as for NullID: a new object rather than an
    // error. A caller that needs to know whether the row existed has to ask IsNew.
    for (int32_t key : {NullID, 12345}) {
        auto item = TTestItem::Create(key, false);
        EXPECT_TRUE(item->IsNew());
        // The unknown key is not adopted either; 12345 is dropped and the key stays null.
        EXPECT_EQ(item->Key(), NullID);
        EXPECT_EQ(item->InitNewObjectCount, 1);
        EXPECT_EQ(item->DecodeCount, 0);
        // The default note checked below was written during creation, yet the flag is down:
        // defaults do not count as changes by the user.
        EXPECT_FALSE(item->Modified());
        EXPECT_TRUE(item->OwnsDataHolder());
        EXPECT_EQ(item->DataHolder()->DataSet()->State(), TDataSetState::dsInsert);
        EXPECT_EQ(item->Note(), QStringLiteral("default note"));
        EXPECT_EQ(item->RegisterFieldOnChangesCount, 1);
        EXPECT_EQ(item->RegisterNotificationsCalls, QList<bool>{true});
    }
}

TEST_F(DomainObjectTest, StoredObjectByKey)
{
    Env.AddItem(5, QStringLiteral("Five"), QStringLiteral("note"), 3);
    auto item = TTestItem::Create(5, false);
    EXPECT_FALSE(item->IsNew());
    EXPECT_EQ(item->Key(), 5);
    EXPECT_EQ(item->Name(), QStringLiteral("Five"));
    EXPECT_EQ(item->Count(), 3);
    EXPECT_EQ(item->InitNewObjectCount, 0);
    EXPECT_EQ(item->DecodeCount, 1);
    EXPECT_FALSE(item->Modified());
    // The object's own row is already open for editing, so SetName below needs no EnsureEditMode
    // first.
    EXPECT_EQ(item->DataHolder()->DataSet()->State(), TDataSetState::dsEdit);

    item->SetName(QStringLiteral("Changed"));
    EXPECT_TRUE(item->Modified());
    // The class-level lookup reads the stored row, so it still gives Five while the object holds
    // the unsaved Changed.
    EXPECT_EQ(TTestItem::ClassType()->GetDomainObjectName(5), QStringLiteral("Five"));
    // A key without a row gives the display text Untitled instead of an error.
    EXPECT_EQ(TTestItem::ClassType()->GetDomainObjectDisplayName(999), QStringLiteral("Untitled"));
}

TEST_F(DomainObjectTest, ReadOnlyObjectRunsNoConstructionHooksAndKeepsTheModifiedFlag)
{
    // The row is put into edit state and changed before the object exists, so the modified flag is
    // already up when Create runs and must survive it.
    IDataSetSourcePtr holder = MakeGridHolder({{NullID, QStringLiteral("new row")}});
    holder->DataSet()->Edit();
    holder->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("typed"));
    ASSERT_TRUE(holder->DataSet()->Modified());

    auto item = TTestItem::Create(holder, false, false, true, true);
    EXPECT_TRUE(item->ReadOnly());
    // The row has a null key, yet no defaults are set. Defaults written here could replace the
    // typed name that the last check reads back.
    EXPECT_EQ(item->InitNewObjectCount, 0);
    EXPECT_EQ(item->RegisterFieldOnChangesCount, 0);
    EXPECT_TRUE(item->RegisterNotificationsCalls.isEmpty());
    EXPECT_TRUE(item->Modified());
    EXPECT_EQ(item->Name(), QStringLiteral("typed"));
}

TEST_F(DomainObjectTest, NamesOfTableAndColumns)
{
    TDomainClass item = TTestItem::ClassType();
    EXPECT_EQ(item->ClassName(), QStringLiteral("TTestItem"));
    EXPECT_EQ(item->GetTableNameWithoutPrefix(), QStringLiteral("TestItem"));
    // The class name loses its leading T and gains the prefix: TTestItem becomes TestItem, then
    // T_TestItem. Without an override the actual and the physical name are the same.
    EXPECT_EQ(item->GetTableName(), QStringLiteral("T_TestItem"));
    EXPECT_EQ(item->GetActualTableName(), QStringLiteral("T_TestItem"));
    EXPECT_EQ(item->GetPhysicalTableName(), QStringLiteral("T_TestItem"));
    EXPECT_EQ(item->GetKeyFieldName(), QStringLiteral("C_ID"));
    EXPECT_EQ(item->GetNameFieldName(), QStringLiteral("C_Name"));

    // A class function overridden in a class serves its descendants too, with
    // the descendant's own name.
    EXPECT_EQ(TViewItem::ClassType()->GetActualTableName(), QStringLiteral("V_ViewItem"));
    EXPECT_EQ(TViewItemSub::ClassType()->GetActualTableName(), QStringLiteral("V_ViewItemSub"));
    EXPECT_EQ(TViewItemSub::ClassType()->GetTableName(), QStringLiteral("T_ViewItemSub"));
    EXPECT_TRUE(TViewItemSub::ClassType()->InheritsFrom(TTestItem::ClassType()));
    EXPECT_FALSE(TTestItem::ClassType()->InheritsFrom(TViewItem::ClassType()));

    // Without a schema there are no prefixes.
    TqvDataSchema::RegisterSoleClass(nullptr);
    EXPECT_EQ(item->GetTableName(), QStringLiteral("TestItem"));
    // The physical name is the exception: it stays T_TestItem while GetTableName falls back to
    // TestItem, so the two cannot be used for each other.
    EXPECT_EQ(item->GetPhysicalTableName(), QStringLiteral("T_TestItem"));
    EXPECT_EQ(item->GetKeyFieldName(), QStringLiteral("ID"));
    EXPECT_EQ(item->GetNameFieldName(), QStringLiteral("Name"));
}

TEST_F(DomainObjectTest, ClassRegistryAndAbstractClasses)
{
    TDomainClassRegistry::RegisterClass(TViewItem::ClassType());
    // The lookup ignores letter case, and an unknown name gives nullptr instead of an exception,
    // so callers must test the result.
    EXPECT_EQ(TDomainClassRegistry::FindClass(QStringLiteral("tviewitem")), TViewItem::ClassType());
    EXPECT_EQ(TDomainClassRegistry::FindClass(QStringLiteral("TNoSuchClass")), nullptr);
    EXPECT_TRUE(TTestItem::ClassType()->CanCreate());
}

TEST_F(DomainObjectTest, NullKeyNullDateAndDisplayName)
{
    auto item = TTestItem::Create(NullID, false);
    EXPECT_EQ(item->DisplayName(), QStringLiteral("Untitled"));
    item->SetName(QStringLiteral("Named"));
    EXPECT_EQ(item->DisplayName(), QStringLiteral("Named"));

    // Giving the object a key is enough to end its new state, without a save. Setting NullID puts
    // a database null into C_ID and makes it new again.
    item->SetKey(42);
    EXPECT_FALSE(item->IsNew());
    item->SetKey(NullID);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("C_ID")).IsNull());
    EXPECT_TRUE(item->IsNew());

    EXPECT_EQ(item->When(), NullDateTime);
    item->SetWhen(45000.75);
    EXPECT_DOUBLE_EQ(item->When(), 45000.75);
    // The whole part is the day and the fraction the time. Reading the date turns 45000.75 into
    // 45000.0, and setting it stores 45001.9 as 45001.0, cut off rather than rounded up to 45002.
    EXPECT_DOUBLE_EQ(item->WhenDate(), 45000.0);
    item->SetWhenDate(45001.9);
    EXPECT_DOUBLE_EQ(item->When(), 45001.0);
    // The null constants never reach the row as values: the setters turn NullDateTime and NullID
    // into a database null, and the getters turn that null back into the constant.
    item->SetWhen(NullDateTime);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("C_When")).IsNull());
    item->SetCount(NullID);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("C_Count")).IsNull());
    EXPECT_EQ(item->Count(), NullID);
}

TEST_F(DomainObjectTest, SaveDeleteAndChecksGoThroughTheMapper)
{
    auto item = TTestItem::Create(NullID, false);
    // A new object has no stored row, so both calls return without reaching the mapper and without
    // an error. CheckForSave does reach it, since a new object can be saved.
    item->Delete();
    item->CheckForDelete();
    EXPECT_EQ(TMemMapper::DeleteCount, 0);
    EXPECT_EQ(TMemMapper::CheckForDeleteCount, 0);
    item->CheckForSave();
    EXPECT_EQ(TMemMapper::CheckForSaveCount, 1);

    item->SetName(QStringLiteral("Saved"));
    item->Save();
    // Save writes the generated key back into the object. That ends its new state, which is why
    // CheckForDelete and Delete get through to the mapper from here on.
    EXPECT_EQ(item->Key(), 100);
    item->CheckForDelete();
    EXPECT_EQ(TMemMapper::CheckForDeleteCount, 1);
    item->Delete();
    EXPECT_EQ(TMemMapper::DeleteCount, 1);
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 0);

    // A non-empty refusal makes CanDelete answer false. The text is static and would go on
    // refusing deletes, so it is cleared straight after the check.
    TMemMapper::DeleteRefusal = QStringLiteral("in use");
    EXPECT_FALSE(TDataMapper::GetDataMapper(TTestItem::ClassType())->CanDelete(item.get()));
    TMemMapper::DeleteRefusal.clear();
    EXPECT_TRUE(TDataMapper::GetDataMapper(TTestItem::ClassType())->CanDelete(item.get()));

    // SafeSave raises nothing, but its errors are reported; a cancelled save is none.
    QStringList reported;
    // The previous shower is kept so that it can be put back below; the lambda refers to the local
    // list and must not stay installed once this test returns.
    const THandledErrorShower before = SetHandledErrorShower(
        [&](const QString& AWhere, const QString& AMessage) { reported << AWhere + QStringLiteral(": ") + AMessage; });
    auto other = TTestItem::Create(NullID, false);
    other->EncodeFailure = QStringLiteral("cannot encode");
    EXPECT_FALSE(other->SafeSave());
    other->EncodeFailure.clear();
    // Abort stands for a save that the user cancelled: SafeSave still answers false, but nothing
    // is added to the list.
    TMemMapper::OnDoSave = [](QString&, TDataMapper::TProc&) { Abort(); };
    EXPECT_FALSE(other->SafeSave());
    TMemMapper::OnDoSave = nullptr;
    // The same object saves once both obstacles are gone, so a failed attempt leaves it usable.
    EXPECT_TRUE(other->SafeSave());
    SetHandledErrorShower(before);
    // Three SafeSave calls leave one entry, the encoding error, in the form place, colon, message.
    EXPECT_EQ(reported, QStringList{QStringLiteral("saving TTestItem: cannot encode")});
}

TEST_F(DomainObjectTest, MutexPairAndDisabledHandlers)
{
    auto item = THandlerItem::Create(NullID, false);
    // Drops whatever was recorded while the object was being built.
    item->Ran.clear();

    // While Name's handler runs, its partner does not.
    item->NameWritesNote = true;
    item->SetName(QStringLiteral("a"));
    EXPECT_EQ(item->Ran, QStringList{QStringLiteral("Name")});
    // The mutex holds back the partner's handler, not the write itself: Note has its new value
    // although NoteChanged did not run.
    EXPECT_EQ(item->Note(), QStringLiteral("from name"));
    // Afterwards a change runs the partner again.
    item->SetNote(QStringLiteral("b"));
    EXPECT_EQ(item->Ran, (QStringList{QStringLiteral("Name"), QStringLiteral("Note")}));

    // Disabled twice, enabled once: nothing runs, also no listener.
    item->Ran.clear();
    int heard = 0;
    item->AddFieldValueChangedListener(QStringLiteral("C_Name"), [&] { ++heard; });
    item->DisableFieldOnChange();
    item->DisableFieldOnChange();
    item->EnableFieldOnChange();
    item->SetName(QStringLiteral("c"));
    EXPECT_TRUE(item->Ran.isEmpty());
    EXPECT_EQ(heard, 0);
    // The second call brings the nesting back to zero. The change to c made in between is not made
    // up for, so the listener has heard 1 change after d, not 2.
    item->EnableFieldOnChange();
    item->SetName(QStringLiteral("d"));
    EXPECT_EQ(heard, 1);

    // After unregistering the pair, the partner runs inside the handler.
    item->Ran.clear();
    // NameWritesNote is still true, so NameChanged writes Note again, this time without the mutex
    // to hold NoteChanged back.
    item->UnRegisterMutexFieldOnChanges(TMethod(item.get(), &THandlerItem::NameChanged),
                                        TMethod(item.get(), &THandlerItem::NoteChanged));
    item->SetName(QStringLiteral("e"));
    EXPECT_EQ(item->Ran, (QStringList{QStringLiteral("Name"), QStringLiteral("Note")}));

    // An unregistered handler no longer runs.
    item->Ran.clear();
    // A newly built TMethod with the same object and member function matches the one registered
    // earlier; field name and method together pick out the registration.
    item->UnRegisterFieldOnChange(QStringLiteral("C_Note"), TMethod(item.get(), &THandlerItem::NoteChanged));
    item->SetNote(QStringLiteral("f"));
    EXPECT_TRUE(item->Ran.isEmpty());
}

TEST_F(DomainObjectTest, HandlerThatUnregistersItselfWhileRunning)
{
    auto item = THandlerItem::Create(NullID, false);
    item->RegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(item.get(), &THandlerItem::SelfRemoving));
    // C_Name now has NameChanged, SelfRemoving and NoteChanged, in that order. NoteChanged is the
    // mutex partner of NameChanged but may run here, because NameChanged has already returned when
    // its turn comes.
    item->RegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(item.get(), &THandlerItem::NoteChanged));
    item->Ran.clear();
    item->SetName(QStringLiteral("x"));
    // The handler registered after the one that left still runs.
    EXPECT_EQ(item->Ran, (QStringList{QStringLiteral("Name"), QStringLiteral("SelfRemoving"), QStringLiteral("Note")}));
    item->Ran.clear();
    item->SetName(QStringLiteral("y"));
    EXPECT_EQ(item->Ran, (QStringList{QStringLiteral("Name"), QStringLiteral("Note")}));
}

TEST_F(DomainObjectTest, HandlerThatUnregistersALaterOneStopsIt)
{
    auto item = THandlerItem::Create(NullID, false);
    item->RegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(item.get(), &THandlerItem::RemovingNote));
    item->RegisterFieldOnChange(QStringLiteral("C_Name"), TMethod(item.get(), &THandlerItem::NoteChanged));
    item->Ran.clear();
    item->SetName(QStringLiteral("x"));
    // The order is NameChanged, RemovingNote, NoteChanged, and the removal works at once, in the
    // pass already under way. A pass over a copy of the list would still run NoteChanged, possibly
    // on an object its remover has just given up.
    EXPECT_EQ(item->Ran, (QStringList{QStringLiteral("Name"), QStringLiteral("RemovingNote")}));
}

TEST_F(DomainObjectTest, ValueChangedListenersMatchTheFieldsOwnSpelling)
{
    auto item = TTestItem::Create(NullID, false);
    QStringList heard;
    item->AddFieldValueChangedListener(QStringLiteral("C_Name"), [&] { heard << QStringLiteral("first"); });
    item->AddFieldValueChangedListener(QStringLiteral("C_Name"), [&] { heard << QStringLiteral("second"); });
    // This spelling is accepted without an error but never heard, since the field calls itself
    // C_Name. Listeners with the right spelling run in the order they were added.
    item->AddFieldValueChangedListener(QStringLiteral("c_name"), [&] { heard << QStringLiteral("lower"); });
    item->SetName(QStringLiteral("x"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(DomainObjectTest, TheRowSetHearsOfEveryChangeTheObjectRoutesEvenWhileHandlersAreOff)
{
    TTrackingDataSet* tracking = nullptr;
    IDataSetSourcePtr grid = MakeTrackingHolder({{1, QStringLiteral("one")}}, tracking);
    auto item = THandlerItem::Create(grid, 1);
    // The row belongs to the shared grid, so it is put into edit state before the first write.
    item->EnsureEditMode();
    item->SetName(QStringLiteral("a"));
    item->DisableFieldOnChange();
    item->SetNote(QStringLiteral("b"));
    item->EnableFieldOnChange();
    EXPECT_EQ(item->Ran, QStringList{QStringLiteral("Name")});
    // Both fields arrive here while Ran holds only Name: DisableFieldOnChange silences the
    // object's handlers, not the notice to the row set.
    EXPECT_EQ(tracking->Notified, (QStringList{QStringLiteral("C_Name"), QStringLiteral("C_Note")}));
}

TEST_F(DomainObjectTest, ObjectWithAnOriginalKeyReadsItsOwnRowAfterTheCursorMoved)
{
    IDataSetSourcePtr grid =
        MakeGridHolder({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}, {3, QStringLiteral("three")}});
    grid->DataSet()->Next(); // on row 2
    // Passing a key ties the object to row 2 itself, not to wherever the cursor happens to be.
    auto item = TTestItem::Create(grid, 2);
    EXPECT_FALSE(item->OwnsDataHolder());
    EXPECT_EQ(item->OriginalKey(), 2);

    grid->Last();
    EXPECT_EQ(item->Name(), QStringLiteral("two"));
    // Reading Name moved the shared cursor from row 3 back to row 2. Other users of the grid must
    // expect a read through such an object to change the position.
    EXPECT_EQ(grid->FieldByName(QStringLiteral("C_ID")).AsInteger(), 2);

    grid->First();
    // The cursor is on row 1 here, so this must go back to row 2 before editing starts; otherwise
    // zwei would land in row 1, which the check after Post rules out.
    item->EnsureEditMode();
    item->SetName(QStringLiteral("zwei"));
    grid->DataSet()->Post();
    grid->First();
    EXPECT_EQ(grid->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("one"));
    EXPECT_EQ(item->Name(), QStringLiteral("zwei"));

    // A copy is made of the object's own stored row, wherever the cursor is.
    Env.AddItem(1, QStringLiteral("stored one"));
    // The stored names differ from those in the grid, so the source of the copy can be told:
    // stored two comes from the table, zwei would have come from the grid.
    Env.AddItem(2, QStringLiteral("stored two"));
    grid->First();
    // Making the copy also brings the shared cursor back from row 1 to row 2. The Delete further
    // down depends on that, as it removes the current row.
    auto copy = TTestItem::Create(item.get(), false);
    EXPECT_EQ(copy->Key(), 2);
    EXPECT_EQ(copy->Name(), QStringLiteral("stored two"));

    // When its row is gone, the object reads and writes no other row.
    grid->DataSet()->Delete();
    grid->First();
    // The read fails instead of falling back to a neighbouring row, and the cursor stays on row 1.
    EXPECT_THROW(item->Name(), EDatabaseError);
    EXPECT_EQ(grid->FieldByName(QStringLiteral("C_ID")).AsInteger(), 1);
}

TEST_F(DomainObjectTest, ObjectOnASharedHolderFollowsItsCursor)
{
    IDataSetSourcePtr grid = MakeGridHolder({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
    QStringList previous;
    // Set before the object exists, so the object has to call this handler on from its own and
    // must not replace it.
    grid->DataSet()->SetAfterScroll([&](TDataSet*) { previous << QStringLiteral("prev"); });

    // No key is given, so unlike an object made with Create(grid, 2) this one reads whichever row
    // the cursor is on.
    auto item = TTestItem::Create(grid, false, false, true, false);
    EXPECT_EQ(item->Name(), QStringLiteral("one"));
    int scrolled = 0;
    struct TListener {
        int* Count;
        void Scrolled(TDomainObject*) { ++*Count; }
    } listener{&scrolled};
    // The method refers to a local struct, so it has to be unregistered before that struct goes
    // away.
    item->RegisterDataSetAfterScroll(TMethod(&listener, &TListener::Scrolled));
    item->SetPreGeneratedKey(77);

    grid->Next();
    EXPECT_EQ(item->Name(), QStringLiteral("two"));
    EXPECT_EQ(item->ResetOtherInfoCount, 1);
    // A key generated in advance belongs to the row it was meant for; kept across the scroll, 77
    // would be offered to row 2.
    EXPECT_EQ(item->PreGeneratedKey(), NullID);
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(previous.size(), 1);

    item->UnRegisterDataSetAfterScroll(TMethod(&listener, &TListener::Scrolled));
    grid->First();
    EXPECT_EQ(scrolled, 1);
    // Taking the listener off leaves the rest of the chain alone: the earlier handler counts the
    // second scroll, the listener does not.
    EXPECT_EQ(previous.size(), 2);
}

TEST_F(DomainObjectTest, ObjectsOnOneHolderCanBeFreedInAnyOrder)
{
    IDataSetSourcePtr grid = MakeGridHolder({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
    int previous = 0;
    grid->DataSet()->SetAfterScroll([&](TDataSet*) { ++previous; });
    auto first = TTestItem::Create(grid, false, false, true, false);
    // The scroll handlers now form a chain: the second object's calls the first's, which calls the
    // counting lambda.
    auto second = TTestItem::Create(grid, false, false, true, false);

    // The first is freed while the second's handler sits on top of it.
    first.reset();
    // With the middle link gone, the second object has to reach the lambda directly; a link kept
    // to the first would call into a freed object. A count of 1 shows that the lambda is neither
    // lost nor called twice.
    grid->Next();
    EXPECT_EQ(second->ResetOtherInfoCount, 1);
    EXPECT_EQ(previous, 1);
    second.reset();
    grid->First();
    EXPECT_EQ(previous, 2);
    // The objects also take their change handlers off the fields, which live on with the grid.
    EXPECT_FALSE(grid->FieldByName(QStringLiteral("C_Name")).OnChange());
}

TEST_F(DomainObjectTest, FreeListenersHearTheObjectOnce)
{
    QList<TDomainObject*> freed;
    struct TListener {
        QList<TDomainObject*>* Freed;
        // Stores the address only. The object is on its way out at this point, so the list serves
        // for comparison and its entries must not be dereferenced.
        void ObjectFreed(TDomainObject* AObject) { *Freed << AObject; }
    } listener{&freed};
    auto item = TTestItem::Create(NullID, false);
    TDomainObject* address = item.get();
    item->FreeNotification(TMethod(&listener, &TListener::ObjectFreed));
    item->FreeNotification(TMethod(&listener, &TListener::ObjectFreed));
    // Two registrations less one removal leave one, and the object is heard once: a removal takes
    // back a single registration, not all equal ones.
    item->RemoveFreeNotification(TMethod(&listener, &TListener::ObjectFreed));
    item.reset();
    EXPECT_EQ(freed, QList<TDomainObject*>{address});
    EXPECT_EQ(freed.size(), 1);
}

TEST_F(DomainObjectTest, CloneKeepsTheSourcesValues)
{
    Env.AddItem(8, QStringLiteral("stored"), QStringLiteral("stored note"), 4);
    auto stored = TTestItem::Create(8, false);
    stored->SetName(QStringLiteral("edited"));
    // Changes the table behind the loaded object, from 4 to 9, so that each field of the clone
    // shows where its value came from.
    TMemStore::Instance().SetValue(QStringLiteral("T_TestItem"), 8, QStringLiteral("C_Count"), 9);

    auto clone = stored->Clone(false);
    auto* copy = static_cast<TTestItem*>(clone.get());
    EXPECT_TRUE(copy->OwnsDataHolder());
    EXPECT_NE(copy->DataHolder(), stored->DataHolder());
    EXPECT_EQ(copy->Key(), 8);
    EXPECT_EQ(copy->Name(), QStringLiteral("edited"));      // changed in the source
    EXPECT_EQ(copy->Note(), QStringLiteral("stored note")); // as stored
    EXPECT_EQ(copy->Count(), 9);                            // the stored row as it is now
    EXPECT_EQ(copy->CopyOtherInfoCount, 1);
    // The name differs from the stored one, but the clone starts with its flag down, so the flag
    // alone does not reveal the values carried over.
    EXPECT_FALSE(copy->Modified());

    // A new object's clone keeps what the user typed over its defaults.
    auto fresh = TTestItem::Create(NullID, false);
    fresh->SetName(QStringLiteral("typed"));
    fresh->SetNote(QStringLiteral("typed note"));
    auto freshClone = fresh->Clone(false);
    auto* freshCopy = static_cast<TTestItem*>(freshClone.get());
    EXPECT_TRUE(freshCopy->IsNew());
    // The defaults are set before the source's values are copied; the other way round, the default
    // note would replace typed note. Count was not typed and keeps its default of 1.
    EXPECT_EQ(freshCopy->InitNewObjectCount, 1);
    EXPECT_EQ(freshCopy->Name(), QStringLiteral("typed"));
    EXPECT_EQ(freshCopy->Note(), QStringLiteral("typed note"));
    EXPECT_EQ(freshCopy->Count(), 1);
}

TEST_F(DomainObjectTest, MementoRestoresRowValues)
{
    Env.AddItem(3, QStringLiteral("three"), QStringLiteral("n"), 1);
    auto item = TTestItem::Create(3, false);
    item->SetName(QStringLiteral("before"));
    // The memento takes the row as it stands, unsaved edit included, so Restore brings back before
    // and not the stored three.
    IDomainMementoPtr memento = item->Backup();
    item->SetName(QStringLiteral("after"));
    item->SetCount(55);
    item->Restore(memento);
    EXPECT_EQ(item->Name(), QStringLiteral("before"));
    EXPECT_EQ(item->Count(), 1);
}

TEST_F(DomainObjectTest, MatchLocatesInAClone)
{
    auto item = TTestItem::Create(NullID, false);
    item->SetName(QStringLiteral("Ann"));
    item->SetCount(3);
    // Field names are separated by semicolons, and the values in the list follow the same order.
    EXPECT_TRUE(item->Match(QStringLiteral("C_Name;C_Count"), QVariantList{QStringLiteral("Ann"), 3}));
    EXPECT_FALSE(item->Match(QStringLiteral("C_Name"), QStringLiteral("Bob")));
    // Searching the object's own row set could end the pending insert, so the state is checked to
    // be untouched.
    EXPECT_EQ(item->DataHolder()->DataSet()->State(), TDataSetState::dsInsert);
}

TEST_F(DomainObjectTest, BindingToADataSourceKeepsTheModifiedFlag)
{
    auto item = TTestItem::Create(NullID, false);
    // Declared after the item and so destroyed before it, which means that no source outlives the
    // data set it points to.
    TDataSource source;
    item->BindToDataSource(&source);
    EXPECT_EQ(source.DataSet(), item->DataHolder()->DataSet());
    EXPECT_FALSE(item->Modified());
    item->SetName(QStringLiteral("x"));
    TDataSource other;
    item->BindToDataSource(&other);
    EXPECT_TRUE(item->Modified());
}

TEST_F(DomainObjectTest, SetAsNewMakesTheNextSaveInsertACopy)
{
    auto item = TTestItem::Create(NullID, false);
    item->SetName(QStringLiteral("original"));
    item->Save();
    // Set only so that SetAsNew has something to drop.
    item->SetPreGeneratedKey(500);
    item->SetAsNew();
    EXPECT_TRUE(item->IsNew());
    EXPECT_EQ(item->PreGeneratedKey(), NullID);
    item->Save();
    // The second save takes the next generated key after 100, neither the dropped 500 nor the old
    // key, so the first row stays and the table holds two.
    EXPECT_EQ(item->Key(), 101);
    EXPECT_EQ(TMemStore::Instance().RowCount(QStringLiteral("T_TestItem")), 2);
}

} // namespace
