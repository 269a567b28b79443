/*
 * Checks the data sets that pair a row set with one current domain object: filtering, finding
 * keys, saving and restoring state, and adding or updating rows. Another test works without such a
 * data set and checks that an object finds its fields again after the columns have changed. Most
 * tests start from the rows of FiveRows and tell the cursor's position by CurrentKey. A common
 * rule runs through them: an operation that only looks, or that fails, leaves cursor, filters and
 * bookmarks as they were.
 */
#include "DomainTestSupport.h"
#include "MemDataSet.h"
#include "qvDomainDataSet.h"
#include "qvDomainDataSetEx.h"

#include <gtest/gtest.h>

namespace {

// The expected counts rest on the keys 1 to 5: C_ID < 4 leaves three rows, and key 9 is the one
// that is never found.
IDataSetSourcePtr FiveRows()
{
    return MakeGridHolder({{1, QStringLiteral("anna")},
                           {2, QStringLiteral("bert")},
                           {3, QStringLiteral("carl")},
                           {4, QStringLiteral("dora")},
                           {5, QStringLiteral("emil")}});
}

// Asks the current object rather than the row set, so each use also checks that the object has
// followed the cursor.
int32_t CurrentKey(const TDomainDataSet& ADataSet)
{
    return ADataSet.DomainObject()->Key();
}

TEST(DomainDataSet, TheDataSetFiltersByTheBaseFilterAndTheUserFilter)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), false);
    struct TCase {
        QString Base;
        QString User;
        QString Expected;
        int Rows;
    };
    // In the first case rows 2 and 3 remain. Each part gets parentheses because AND binds tighter
    // than OR, so an OR inside one part cannot reach into the other. A part that stands alone is
    // used bare and trimmed.
    const QList<TCase> cases = {
        {"C_ID > 1", "C_ID < 4", "(C_ID > 1) AND (C_ID < 4)", 2},
        {"", "  C_ID < 4 ", "C_ID < 4", 3},
        {" C_ID > 3", "", "C_ID > 3", 2},
        {"", "", "", 5},
    };
    for (const TCase& c : cases) {
        // The base filter has to come first, since setting it clears the user filter. That also
        // removes what the previous case left behind.
        dataSet.SetBaseFilter(c.Base);
        dataSet.SetFilter(c.User);
        EXPECT_EQ(dataSet.BaseFilter(), c.Base.trimmed());
        EXPECT_EQ(dataSet.Filter(), c.User.trimmed());
        EXPECT_EQ(dataSet.DataSet()->Filter(), c.Expected) << c.Expected.toStdString();
        EXPECT_EQ(dataSet.Filtered(), !c.Expected.isEmpty()) << c.Expected.toStdString();
        EXPECT_EQ(dataSet.DataSet()->RecordCount(), c.Rows) << c.Expected.toStdString();
    }
}

TEST(DomainDataSet, SettingTheBaseFilterClearsTheUserFilter)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), false);
    dataSet.SetFilter(QStringLiteral("C_ID < 3"));
    dataSet.SetBaseFilter(QStringLiteral("C_ID > 3"));
    EXPECT_TRUE(dataSet.Filter().isEmpty());
    EXPECT_EQ(dataSet.DataSet()->Filter(), "C_ID > 3");
    // Rows 4 and 5. Had the user filter been kept, C_ID < 3 together with C_ID > 3 would leave
    // none.
    EXPECT_EQ(dataSet.DataSet()->RecordCount(), 2);
}

TEST(DomainDataSet, AFilterTheDataSetRefusesLeavesBothFiltersAsTheyWere)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), false);
    dataSet.SetBaseFilter(QStringLiteral("C_ID > 1"));
    dataSet.SetFilter(QStringLiteral("C_ID < 5"));
    // The expression breaks off after the operator and is refused, so the filter text must be
    // taken over only once the data set has accepted it.
    EXPECT_THROW(dataSet.SetFilter(QStringLiteral("C_ID <")), EFilterExpressionError);
    EXPECT_EQ(dataSet.Filter(), "C_ID < 5");
    // Refused for its unknown field. A base filter that succeeds clears the user filter, so this
    // failure has to leave both texts in place, not just the base one.
    EXPECT_THROW(dataSet.SetBaseFilter(QStringLiteral("C_Nope = 1")), EFilterExpressionError);
    EXPECT_EQ(dataSet.BaseFilter(), "C_ID > 1");
    EXPECT_EQ(dataSet.Filter(), "C_ID < 5");
    // The old filters are still at work and not merely remembered: rows 2, 3 and 4 are visible.
    EXPECT_EQ(dataSet.DataSet()->RecordCount(), 3);
}

TEST(DomainDataSet, FindKeyKeepsTheCursorAndLocateKeyMovesIt)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), false);
    dataSet.Next(); // on bert
    int scrolls = 0;
    TDataSource source(dataSet.DataSet()); // a bound control hears nothing of FindKey
    source.SetOnDataChange([&](TDataSource*, TField*) { ++scrolls; });

    EXPECT_TRUE(dataSet.FindKey(4));
    EXPECT_EQ(CurrentKey(dataSet), 2);
    EXPECT_FALSE(dataSet.FindKey(9));
    EXPECT_EQ(CurrentKey(dataSet), 2);
    // Zero after a hit and after a miss, so no bookmark is left behind on either path.
    EXPECT_EQ(dataSet.BookmarkCount(), 0);
    EXPECT_EQ(scrolls, 1); // only the data-set change told once when the controls came back on

    EXPECT_TRUE(dataSet.LocateKey(4));
    EXPECT_EQ(CurrentKey(dataSet), 4);
    EXPECT_EQ(dataSet.DomainObject()->Name(), "dora");
    EXPECT_TRUE(dataSet.LocateKey(4)); // already there
    // A key that is not found leaves the cursor on row 4 instead of at the end.
    EXPECT_FALSE(dataSet.LocateKey(9));
    EXPECT_EQ(CurrentKey(dataSet), 4);
}

TEST(DomainDataSet, RestoreStatePutsTheFiltersBackAndTheCursorOnItsRowWhenItStillExists)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), false);
    dataSet.SetBaseFilter(QStringLiteral("C_ID > 1"));
    dataSet.LocateKey(3);
    // Saves the outer state: base filter C_ID > 1 with the cursor on row 3. The inner one saved
    // below has no filter and the cursor on row 5.
    dataSet.BackupState();
    dataSet.SetBaseFilter(QString());
    dataSet.LocateKey(5);
    dataSet.BackupState(); // states nest
    dataSet.SetFilter(QStringLiteral("C_ID = 1"));

    // The filters must go back before the cursor: under C_ID = 1 row 5 is hidden and could not be
    // found.
    dataSet.RestoreState();
    EXPECT_TRUE(dataSet.Filter().isEmpty());
    EXPECT_FALSE(dataSet.Filtered());
    EXPECT_EQ(CurrentKey(dataSet), 5);

    // The row of the outer state goes away: the filters come back, the cursor
    // stays where the data set put it.
    dataSet.LocateKey(3);
    dataSet.Delete();
    const int32_t afterDelete = CurrentKey(dataSet);
    dataSet.RestoreState();
    EXPECT_EQ(dataSet.BaseFilter(), "C_ID > 1");
    EXPECT_TRUE(dataSet.Filtered());
    // Rows 1, 2, 4 and 5 are left after the delete, and the restored base filter hides row 1.
    EXPECT_EQ(dataSet.DataSet()->RecordCount(), 3);
    EXPECT_EQ(CurrentKey(dataSet), 2); // the first visible row, where refiltering left it
    EXPECT_NE(afterDelete, 3);
    EXPECT_EQ(dataSet.StateCount(), 0);
    EXPECT_NO_THROW(dataSet.RestoreState()); // nothing saved: nothing happens
}

TEST(DomainDataSet, TheCurrentObjectFollowsTheCursor)
{
    TDomainTestEnvironment env;
    TDomainDataSet dataSet(FiveRows(), TTestItem::ClassType(), true);
    QStringList names;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        names << dataSet.DomainObject()->Name();
    EXPECT_EQ(names, (QStringList{"anna", "bert", "carl", "dora", "emil"}));
    // One object serves all rows through the shared holder, so a pointer kept from an earlier step
    // reads the row that is current now.
    EXPECT_FALSE(dataSet.DomainObject()->OwnsDataHolder());
    EXPECT_TRUE(dataSet.DomainObject()->ReadOnly());
}

TEST(DomainObject, FieldsAreFoundAgainWhenTheHoldersColumnsChange)
{
    TDomainTestEnvironment env;
    auto rows = std::make_unique<TMemDataSet>();
    // Kept because the holder takes over the row set below; the raw pointer is good for as long as
    // the holder lives.
    TMemDataSet* dataSet = rows.get();
    dataSet->FieldDefs().Assign(TestItemFieldDefs());
    dataSet->CreateDataSet();
    dataSet->AppendRecord({1, QStringLiteral("first name"), QStringLiteral("first note"), 5});
    IDataSetSourcePtr holder = TDataSetSource::Create(std::move(rows));
    auto item = TTestItem::Create(holder, false, false, false, false);
    // These reads give the object the chance to remember where its fields are, which the change of
    // columns then has to undo.
    EXPECT_EQ(item->Name(), "first name");
    EXPECT_EQ(item->Note(), "first note");
    EXPECT_EQ(item->Count(), 5);

    // Reopened with other columns in another order: every name finds its own field.
    dataSet->Close();
    dataSet->FieldDefs().Clear();
    dataSet->FieldDefs().Add(QStringLiteral("C_Note"), TFieldType::ftWideString, 200);
    dataSet->FieldDefs().Add(QStringLiteral("C_Count"), TFieldType::ftInteger);
    dataSet->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 40);
    dataSet->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    dataSet->CreateDataSet();
    // The values go in by column order, which is now note, count, name and key.
    dataSet->AppendRecord({QStringLiteral("second note"), 6, QStringLiteral("second name"), 2});
    dataSet->First();
    EXPECT_EQ(item->Name(), "second name");
    EXPECT_EQ(item->Note(), "second note");
    EXPECT_EQ(item->Count(), 6);
    EXPECT_EQ(item->Key(), 2);

    // Names made at run time, in any letter case, find their fields too.
    for (const char* name : {"C_NOTE", "c_note", "C_Count"}) {
        const QString text = QString::fromLatin1(name);
        EXPECT_EQ(item->GetFieldValue(text), dataSet->FieldByName(text).Value()) << name;
    }
    // C_When is not among the four new columns, so asking for it fails instead of returning some
    // other column's value.
    EXPECT_THROW(item->GetFieldValue(QStringLiteral("C_When")), EDatabaseError);

    // Three columns, then three others: a field of the same place is never
    // taken for the field that was there before.
    for (int round = 0; round < 4; ++round) {
        dataSet->Close();
        dataSet->FieldDefs().Clear();
        // The two text columns change places every round and have the same type and size, so only
        // their names tell them apart. In round 1 the second column is C_Note, so Note reads a1
        // and Name reads b1.
        const bool named = round % 2 == 0;
        dataSet->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        dataSet->FieldDefs().Add(named ? QStringLiteral("C_Name") : QStringLiteral("C_Note"), TFieldType::ftString, 40);
        dataSet->FieldDefs().Add(named ? QStringLiteral("C_Note") : QStringLiteral("C_Name"), TFieldType::ftString, 40);
        dataSet->CreateDataSet();
        dataSet->AppendRecord({round, QStringLiteral("a%1").arg(round), QStringLiteral("b%1").arg(round)});
        dataSet->First();
        EXPECT_EQ(item->Name(), (named ? QStringLiteral("a%1") : QStringLiteral("b%1")).arg(round)) << round;
        EXPECT_EQ(item->Note(), (named ? QStringLiteral("b%1") : QStringLiteral("a%1")).arg(round)) << round;
    }
}

TEST(DomainDataSetEx, AddAppendsTheObjectsValuesAndKeepsTheCursor)
{
    TDomainTestEnvironment env;
    TDomainDataSetEx dataSet(FiveRows(), TTestItem::ClassType(), nullptr);
    // A position away from both ends, so that a cursor left on the appended row or sent back to
    // the start would be noticed.
    dataSet.LocateKey(2);
    auto object = TTestItem::Create(NullID, false);
    object->SetKey(77);
    object->SetName(QStringLiteral("zoe"));
    object->SetCount(9);

    // Add posts the new row itself and returns to row 2, so the caller finds the set in browse
    // state with six rows.
    dataSet.Add(object.get());
    EXPECT_EQ(CurrentKey(dataSet), 2);
    EXPECT_EQ(dataSet.DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet.DataSet()->RecordCount(), 6);
    // The checks below read the current row and would mean nothing if the new one were not found,
    // hence the assertion that stops the test.
    ASSERT_TRUE(dataSet.LocateKey(77));
    EXPECT_EQ(dataSet.DomainObject()->Name(), "zoe");
    EXPECT_EQ(static_cast<TTestItem*>(dataSet.DomainObject())->Count(), 9);

    // The current row takes another object's values.
    dataSet.LocateKey(3);
    const int resets = static_cast<TTestItem*>(dataSet.DomainObject())->ResetOtherInfoCount;
    // The object still has key 77 from the Add; 3 makes it agree with the row it is about to
    // overwrite.
    object->SetKey(3);
    object->SetName(QStringLiteral("carla"));
    dataSet.UpdateCurrRecord(object.get());
    EXPECT_EQ(dataSet.DomainObject()->Name(), "carla");
    EXPECT_EQ(dataSet.DataSet()->State(), TDataSetState::dsBrowse);
    // The row changes without a scroll, so the update itself must make the current object drop
    // what it had worked out from the old values.
    EXPECT_GT(static_cast<TTestItem*>(dataSet.DomainObject())->ResetOtherInfoCount, resets);
}

TEST(DomainDataSetEx, ARowThatCannotBePostedIsDroppedAndTheCursorStays)
{
    TDomainTestEnvironment env;
    IDataSetSourcePtr holder = FiveRows();
    TDomainDataSetEx dataSet(holder, TTestItem::ClassType(), nullptr);
    dataSet.LocateKey(4);
    // The refusal comes at Post, when the new row has already been started, so Add has something
    // to undo.
    holder->DataSet()->SetBeforePost([](TDataSet*) { throw EDatabaseError(QStringLiteral("refused")); });
    auto object = TTestItem::Create(NullID, false);
    object->SetName(QStringLiteral("zoe"));
    EXPECT_THROW(dataSet.Add(object.get()), EDatabaseError);
    // Taken off again so that the checks below do not run into the refusal.
    holder->DataSet()->SetBeforePost(nullptr);
    EXPECT_EQ(dataSet.DataSet()->State(), TDataSetState::dsBrowse);
    // The unfinished row is gone and not left pending. The original exception still reaches the
    // caller, after the cursor has returned to row 4 and the bookmark has been released.
    EXPECT_EQ(dataSet.DataSet()->RecordCount(), 5);
    EXPECT_EQ(CurrentKey(dataSet), 4);
    EXPECT_EQ(dataSet.BookmarkCount(), 0);
}

} // namespace
