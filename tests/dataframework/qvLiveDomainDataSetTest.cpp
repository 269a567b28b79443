// The live data set on a real embedded file.

#include "LiveTestSupport.h"
#include "qvDomainDataSetEx.h"

#include <gtest/gtest.h>

namespace {

// An editor without widgets: every option but the first, no map.
class TPlainEditor : public IDataEditor {
public:
    // 30 is 16 + 8 + 4 + 2, so bits 1 to 4 are set and bit 0, the first option, is clear.
    TDataCheckOptions GetCheckOptions() override { return TDataCheckOptions::FromBits(30); }
    QWidget* GetEditorControl() override { return nullptr; }
    void FillCtrlFieldMap(TCtrlFieldMap&) override {}
    QString GetDefaultTableName() override { return QString(); }
};

// Gives each test four stored rows with the keys 1 to 4. Row 4 is put in folder 2; the others take
// the default folder, which the test of folder 1 relies on being 1.
class LiveDataSetTest : public LiveDbTest {
protected:
    void SetUp() override
    {
        LiveDbTest::SetUp();
        AddRow(1, QStringLiteral("one"));
        AddRow(2, QStringLiteral("two"));
        AddRow(3, QStringLiteral("three"));
        AddRow(4, QStringLiteral("four"), 2);
    }

    // Saves a change to a stored row the way another window does.
    void SaveElsewhere(int32_t AKey, const std::function<void(TLiveItem*)>& AChange)
    {
        // The item is created from its key and belongs to no data set, so an open set learns of
        // the change through the notification of the save. This save counts in TLiveMapper::Saves
        // too.
        auto item = TLiveItem::Create(AKey, false);
        AChange(item.get());
        item->Save();
    }

    QString NameInSet(TFolderLiveSet& ASet, int32_t AKey)
    {
        // LocateKey moves the cursor, so the bookmark pair puts it back; otherwise later checks of
        // CurrentKey would see the row looked up here. The marker text keeps a missing row apart
        // from one with an empty name.
        ASet.BackupBookmark();
        const QString name = ASet.LocateKey(AKey) ? ASet.DomainObject()->Name() : QStringLiteral("<absent>");
        ASet.RestoreBookmark();
        return name;
    }
};

TEST_F(LiveDataSetTest, EditingAndMovingOnSavesOnceAndTheOtherSetsOfTheClassRefreshTheRow)
{
    // Each set gets its own rows from a separate OpenItems call, so the note reaches the second
    // set by notification, not through shared rows. That set is parked on row 3 to show that
    // refreshing row 1 leaves its cursor alone.
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    auto other = TFolderLiveSet::Make(OpenItems(), 0);
    other->LocateKey(3);

    grid->First();
    grid->Edit();
    grid->Item()->SetNote(QStringLiteral("noted"));
    grid->Next();

    EXPECT_EQ(TLiveMapper::Saves, 1);
    EXPECT_EQ(Stored(1, QStringLiteral("C_Note")).toString(), "noted");
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->CurrentKey(), 2);
    EXPECT_EQ(grid->Updated, 0); // its own notification is not applied again
    EXPECT_EQ(other->Updated, 1);
    EXPECT_EQ(other->CurrentKey(), 3); // the other set's cursor stays
    other->LocateKey(1);
    EXPECT_EQ(other->Item()->Note(), "noted");
    EXPECT_TRUE(FObserverErrors.isEmpty()) << FObserverErrors.join('\n').toStdString();

    // Moving on without a change saves nothing.
    grid->Next();
    EXPECT_EQ(TLiveMapper::Saves, 1);
}

// A set whose holder can be switched from outside, as a descendant does.
class TSwitchingLiveSet : public TFolderLiveSet {
public:
    using TFolderLiveSet::TFolderLiveSet;
    using TFolderLiveSet::SetDataSetSource;
};

TEST_F(LiveDataSetTest, ASwitchOfTheHolderHooksTheSetAgainAlsoWhenTheNewHolderIsRefused)
{
    // The edit after the refusal proves that the hooks survived it: without them Next would post
    // into the set's rows alone, and neither Saves nor the stored note would change.
    const TDomainDataSetPtr<TSwitchingLiveSet> grid(new TSwitchingLiveSet(OpenItems(), 0));
    // refused: the set stays on its own rows, still hooked to them
    EXPECT_THROW(grid->SetDataSetSource(nullptr), EArgumentException);
    grid->First();
    grid->Edit();
    grid->Item()->SetNote(QStringLiteral("noted"));
    grid->Next();
    EXPECT_EQ(TLiveMapper::Saves, 1) << "moving on saved the edit";
    EXPECT_EQ(Stored(1, QStringLiteral("C_Note")).toString(), "noted");
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsBrowse);

    // taken: the set is hooked to the new rows
    grid->SetDataSetSource(OpenItems());
    grid->First();
    grid->Edit();
    grid->Item()->SetNote(QStringLiteral("again"));
    grid->Next();
    // The count runs on from the first half, so 2 means one save through each holder.
    EXPECT_EQ(TLiveMapper::Saves, 2);
    EXPECT_EQ(Stored(1, QStringLiteral("C_Note")).toString(), "again");
}

TEST_F(LiveDataSetTest, MovingAwayFromAnObjectWhoseAssociatedDataChangedSavesItAndLandsOnTheNextRow)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    grid->First();
    // No field is changed and Edit is not called: the flag alone has to make the move save the
    // object. The save must not disturb the move either, which has to end on row 2.
    grid->Item()->OtherInfoModified = true;
    grid->Next();
    EXPECT_EQ(TLiveMapper::Saves, 1);
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->CurrentKey(), 2);
    EXPECT_EQ(grid->Item()->Name(), "two");
    grid->Prior();
    EXPECT_EQ(grid->Item()->Name(), "one");
    EXPECT_EQ(TLiveMapper::Saves, 1);
}

TEST_F(LiveDataSetTest, ANotifiedNewObjectDoesNotLeaveThePendingEditUnsaved)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    grid->First();
    grid->Edit();
    grid->Item()->SetNote(QStringLiteral("mine"));
    // An object created with NullID gets its key when it is saved, so the key is read only after
    // Save. That save makes the set append a row while row 1 is still being edited, which is the
    // conflict tested here.
    auto fresh = TLiveItem::Create(NullID, false);
    fresh->SetName(QStringLiteral("five"));
    fresh->Save();
    EXPECT_EQ(grid->Appended, 1);
    EXPECT_EQ(grid->CurrentKey(), 1);
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->Item()->Note(), "mine");
    EXPECT_EQ(Stored(1, QStringLiteral("C_Note")).toString(), "mine"); // saved, not only posted
    EXPECT_EQ(NameInSet(*grid, fresh->Key()), "five");
}

TEST_F(LiveDataSetTest, ARowThatFailsItsChecksStaysInEditWithTheMessage)
{
    // Declared before the set that is given its address, so that it outlives the set: locals are
    // destroyed in reverse order.
    TPlainEditor editor;
    auto grid = TFolderLiveSet::Make(OpenItems(), 0, &editor);
    grid->LocateKey(2);
    grid->Edit();
    grid->Item()->SetName(QString());
    QString message;
    EXPECT_FALSE(grid->Check(message)); // asked silently
    EXPECT_EQ(message, "Name cannot be empty!");
    EXPECT_TRUE(FUI->Messages.isEmpty());
    // Unlike Check, Post shows the message through FUI and then throws EAbort. The row stays in
    // edit with nothing saved, so the name can still be corrected.
    EXPECT_THROW(grid->Post(), EAbort);
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(FUI->Messages, QStringList{QStringLiteral("Name cannot be empty!")});
    EXPECT_EQ(TLiveMapper::Saves, 0);
    EXPECT_EQ(Stored(2, QStringLiteral("C_Name")).toString(), "two");

    // Moving away is refused the same way; corrected, the row saves.
    EXPECT_THROW(grid->Next(), EAbort);
    EXPECT_EQ(grid->CurrentKey(), 2);
    grid->Item()->SetName(QStringLiteral("two again"));
    grid->Next();
    EXPECT_EQ(Stored(2, QStringLiteral("C_Name")).toString(), "two again");
    EXPECT_EQ(grid->CurrentKey(), 3);
}

TEST_F(LiveDataSetTest, ObjectsThatLeaveOrEnterTheSetDisappearOrAreAppended)
{
    auto folder1 = TFolderLiveSet::Make(OpenItems(QStringLiteral("C_Folder = 1")), 1);
    QList<int32_t> heard;
    struct TListener {
        QList<int32_t>* Heard;
        void Added(TObject*, TDomainObject* AObject) { *Heard << AObject->Key(); }
    } listener{&heard};
    const TMethod added(&listener, &TListener::Added);
    folder1->AddOnAddedNewObject(added);
    folder1->AddOnAddedNewObject(added); // once only
    folder1->LocateKey(3);

    // The filter text applied when the rows were opened does not drop row 2 by itself. The set has
    // to judge the notified object against its folder and remove the row, without moving the
    // cursor from row 3.
    SaveElsewhere(2, [](TLiveItem* AItem) { AItem->SetFolder(2); }); // leaves folder 1
    EXPECT_EQ(NameInSet(*folder1, 2), "<absent>");
    EXPECT_EQ(folder1->Deleted, 1);
    EXPECT_EQ(folder1->CurrentKey(), 3);

    // Row 4 is an old object, yet it is new to this set, so it is appended and the listener hears
    // of it just as of a freshly created one.
    SaveElsewhere(4, [](TLiveItem* AItem) { AItem->SetFolder(1); }); // enters folder 1
    auto fresh = TLiveItem::Create(NullID, false);
    fresh->SetName(QStringLiteral("five"));
    fresh->SetFolder(1);
    fresh->Save();
    auto elsewhere = TLiveItem::Create(NullID, false);
    elsewhere->SetName(QStringLiteral("other folder"));
    elsewhere->SetFolder(3);
    elsewhere->Save();

    EXPECT_EQ(heard, (QList<int32_t>{4, fresh->Key()}));
    EXPECT_EQ(folder1->Appended, 2);
    EXPECT_EQ(NameInSet(*folder1, 4), "four");
    EXPECT_EQ(NameInSet(*folder1, fresh->Key()), "five");
    EXPECT_EQ(NameInSet(*folder1, elsewhere->Key()), "<absent>");
    // Three rows at first, less row 2, plus row 4 and the new object: 3 - 1 + 2 = 4.
    EXPECT_EQ(folder1->DataSet()->RecordCount(), 4);
    EXPECT_EQ(folder1->CurrentKey(), 3);
    EXPECT_TRUE(FObserverErrors.isEmpty()) << FObserverErrors.join('\n').toStdString();
}

TEST_F(LiveDataSetTest, ANotifiedUpdateChangesOnlyTheFieldsTheUserHasNotTouched)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    grid->First();
    grid->Edit();
    grid->Item()->SetNote(QStringLiteral("mine"));

    // Another save changes three fields while the user has touched only the note. The name and
    // count are merged into the open edit, the note is kept, and the row stays in edit.
    SaveElsewhere(1, [](TLiveItem* AItem) {
        AItem->SetName(QStringLiteral("theirs"));
        AItem->SetNote(QStringLiteral("their note"));
        AItem->SetCount(7);
    });
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(grid->Item()->Name(), "theirs");
    EXPECT_EQ(grid->Item()->Count(), 7);
    EXPECT_EQ(grid->Item()->Note(), "mine");
    EXPECT_EQ(TLiveMapper::Saves, 1); // only theirs: the user's edit was not posted

    // The post writes the merged row: the user's note replaces the one stored from elsewhere,
    // while the name taken over from there survives.
    grid->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("C_Note")).toString(), "mine");
    EXPECT_EQ(Stored(1, QStringLiteral("C_Name")).toString(), "theirs");
}

TEST_F(LiveDataSetTest, AFailedSaveOrDeleteDoesNotSwallowTheNextNotification)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    // A set skips the notification of its own save. If that skipping outlasted a failed save, the
    // next change from elsewhere would be lost. The hook is static and would also fail the save of
    // SaveElsewhere, so it is cleared before that call.
    TLiveMapper::OnDoSave = [](TDomainObject*) { throw EqvDBException(QStringLiteral("lock conflict")); };
    grid->First();
    grid->Edit();
    grid->Item()->SetName(QStringLiteral("lost?"));
    EXPECT_THROW(grid->Post(), EqvDBException);
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsEdit); // the user's change is still there
    EXPECT_EQ(grid->Item()->Name(), "lost?");
    TLiveMapper::OnDoSave = nullptr;
    grid->DataSet()->Cancel();

    SaveElsewhere(2, [](TLiveItem* AItem) { AItem->SetName(QStringLiteral("two elsewhere")); });
    EXPECT_EQ(NameInSet(*grid, 2), "two elsewhere");

    // The same for deletion: a refused delete keeps row 3, and the later delete of row 1 from
    // elsewhere must still be noticed.
    TLiveMapper::OnDoDelete = [](TDomainObject*) { throw EqvDBException(QStringLiteral("in use")); };
    grid->LocateKey(3);
    EXPECT_THROW(grid->Delete(), EqvDBException);
    EXPECT_EQ(NameInSet(*grid, 3), "three");
    TLiveMapper::OnDoDelete = nullptr;

    TLiveItem::Create(1, false)->Delete();
    EXPECT_EQ(NameInSet(*grid, 1), "<absent>");
    EXPECT_EQ(grid->Deleted, 1);
}

TEST_F(LiveDataSetTest, DeletingARowDeletesTheObjectAndTheOtherSetsLoseTheRow)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    auto other = TFolderLiveSet::Make(OpenItems(), 0);
    grid->LocateKey(2);
    grid->Delete();
    EXPECT_FALSE(Stored(2, QStringLiteral("C_ID")).isValid());
    // The set that deletes removes its row itself and does not count its own notification; the
    // other set loses the row through the notification.
    EXPECT_EQ(grid->Deleted, 0);
    EXPECT_EQ(other->Deleted, 1);
    EXPECT_EQ(NameInSet(*other, 2), "<absent>");
    EXPECT_EQ(grid->DataSet()->RecordCount(), 3);
    EXPECT_EQ(TLiveMapper::Saves, 0);
}

TEST_F(LiveDataSetTest, AFilterChangeKeepsInvalidEditsAndSavesValidOnes)
{
    TPlainEditor editor;
    auto grid = TFolderLiveSet::Make(OpenItems(), 0, &editor);
    grid->LocateKey(2);
    grid->Edit();
    grid->Item()->SetName(QString());
    // The pending edit has to be settled before the filter changes. Since the empty name fails its
    // check, the call throws and leaves the old filter, the cursor and the edit as they were.
    EXPECT_THROW(grid->SetFilter(QStringLiteral("C_ID > 1")), EAbort);
    EXPECT_TRUE(grid->Filter().isEmpty());
    EXPECT_FALSE(grid->Filtered());
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(grid->CurrentKey(), 2);
    EXPECT_TRUE(grid->Item()->Name().isEmpty());
    EXPECT_EQ(FUI->Messages, QStringList{QStringLiteral("Name cannot be empty!")});

    grid->Item()->SetName(QStringLiteral("deux"));
    grid->SetFilter(QStringLiteral("C_ID > 1"));
    EXPECT_EQ(Stored(2, QStringLiteral("C_Name")).toString(), "deux");
    // Keys 2, 3 and 4 pass the filter, and the cursor is still on row 2.
    EXPECT_EQ(grid->DataSet()->RecordCount(), 3);
    EXPECT_EQ(grid->CurrentKey(), 2);
    EXPECT_EQ(grid->SafeSaves, 1);
}

TEST_F(LiveDataSetTest, ChangesThatCannotBeKeptWhenTheSetGoesAreDiscardedWithAMessageNamingTheRecord)
{
    // Keeping the holder in a variable of its own lets the rows be examined after the set is gone.
    IDataSetSourcePtr items = OpenItems();
    auto grid = TFolderLiveSet::Make(items, 0);
    grid->LocateKey(3);
    grid->Edit();
    grid->Item()->SetName(QStringLiteral("renamed"));
    TLiveMapper::OnDoSave = [](TDomainObject*) { throw EqvDBException(QStringLiteral("disk full")); };
    // Destroying the set tries to save the open edit. The failure must not escape as an exception;
    // it becomes a message that carries the edited name and the reason.
    grid.reset();
    TLiveMapper::OnDoSave = nullptr;

    ASSERT_EQ(FUI->Messages.size(), 1);
    EXPECT_EQ(FUI->Messages[0], QStringLiteral("The changes to 'renamed' could not be saved and have been "
                                               "discarded:\r\ndisk full"));
    EXPECT_EQ(Stored(3, QStringLiteral("C_Name")).toString(), "three");
    // The holder lives on without the set's hooks, its row as stored.
    TDataSet* dataSet = items->DataSet();
    EXPECT_EQ(dataSet->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("C_Name")).AsString(), "three");
    EXPECT_FALSE(dataSet->BeforePost());
    EXPECT_FALSE(dataSet->BeforeDelete());
    EXPECT_FALSE(dataSet->BeforeScroll());
    EXPECT_FALSE(dataSet->AfterScroll());
    // With the hooks gone, an edit of the bare rows is posted without reaching the mapper.
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("plain"));
    dataSet->Post();
    EXPECT_EQ(TLiveMapper::Saves, 1); // only the failed one

    // A valid pending row is saved when the set goes.
    auto again = TFolderLiveSet::Make(OpenItems(), 0);
    again->LocateKey(1);
    again->Edit();
    again->Item()->SetCount(12);
    again.reset();
    EXPECT_EQ(Stored(1, QStringLiteral("C_Count")).toInt(), 12);
}

TEST_F(LiveDataSetTest, ScrollListenersSuspendedEventsAndReadOnlyFields)
{
    auto grid = TFolderLiveSet::Make(OpenItems(), 0);
    QList<int32_t> scrolledTo;
    struct TListener {
        QList<int32_t>* Keys;
        void Scrolled(TDataSet* ADataSet) { *Keys << ADataSet->FieldByName(QStringLiteral("C_ID")).AsInteger(); }
    } listener{&scrolledTo};
    grid->AddAfterScroll(TMethod(&listener, &TListener::Scrolled));
    grid->AddAfterScroll(TMethod(&listener, &TListener::Scrolled)); // once only
    grid->Next();
    // FindKey finds row 4 but leaves the cursor on row 2. The next move therefore goes to row 3,
    // and the listener has heard 2 and 3.
    EXPECT_TRUE(grid->FindKey(4)); // the bound controls are quiet: no listener either
    grid->Next();
    grid->RemoveAfterScroll(TMethod(&listener, &TListener::Scrolled));
    grid->Next();
    EXPECT_EQ(scrolledTo, (QList<int32_t>{2, 3}));
    EXPECT_EQ(grid->CurrentKey(), 4);

    grid->SetAlwaysReadOnly(true);
    for (TField* field : grid->DataSet()->Fields())
        EXPECT_TRUE(field->ReadOnly()) << field->FieldName().toStdString();
    grid->SetAlwaysReadOnly(false);
    EXPECT_FALSE(grid->DataSet()->FieldByName(QStringLiteral("C_Name")).ReadOnly());

    // Two calls switch the events off and two switch them on again, so the calls balance. In
    // between, Post changes the row without saving the object.
    grid->EnableDataSetEvents(false);
    grid->EnableDataSetEvents(false);
    grid->First();
    grid->Edit();
    grid->Item()->SetName(QStringLiteral("not saved"));
    grid->Post();
    EXPECT_EQ(TLiveMapper::Saves, 0);
    grid->EnableDataSetEvents(true);
    grid->EnableDataSetEvents(true);
    grid->Edit();
    grid->Item()->SetName(QStringLiteral("saved"));
    grid->Post();
    EXPECT_EQ(TLiveMapper::Saves, 1);
    EXPECT_EQ(Stored(1, QStringLiteral("C_Name")).toString(), "saved");
}

TEST_F(LiveDataSetTest, SortedByTheConnectionWithoutReading)
{
    TDomainDataSetEx items(OpenItems(), TLiveItem::ClassType(), FConn.get());
    items.SetSort(QStringLiteral("C_Name DESC"));
    QStringList names;
    for (items.First(); !items.Eof(); items.Next())
        names << items.DomainObject()->Name();
    EXPECT_EQ(names, (QStringList{"two", "three", "one", "four"}));
    // The comparison of sorts ignores case, and the first spelling is kept.
    items.SetSort(QStringLiteral("c_name desc")); // the same sort
    EXPECT_EQ(items.Sort(), "C_Name DESC");
}

} // namespace
