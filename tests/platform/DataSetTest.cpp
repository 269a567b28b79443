/*
 * Checks an in-memory data set from the caller's side: field conversion, editing, navigation,
 * bookmarks, searching, linked controls, sorting and filtering. Each case builds its own sets, so
 * no rows or handlers carry over from one case to the next. A case usually places the cursor,
 * makes a few calls, and then compares the state, the current id and the ids in view, so a wrong
 * cursor shows up as well as wrong data. Writes follow one path: Edit, Insert or Append opens a
 * record, field setters change it, and Post stores it or Cancel drops it. Two recorders, one for
 * set events and one for link notifications, make the order and number of callbacks comparable.
 */
#include "DataSetFixture.h"

#include "DataSource.h"
#include "DateTimeCore.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("C_ID");
const QString kName = QStringLiteral("C_Name");

// Records the events of a set as short names, in order.
struct TEventLog {
    // The handlers append here through a captured this, so the log must stay at its address and be
    // alive whenever the set raises an event.
    QStringList Events;

    // Takes over these eight handler slots of the set. Edit has no handler here, so a plain Edit
    // leaves no trace in the log.
    void Attach(TDataSet& ASet)
    {
        ASet.SetBeforePost([this](TDataSet*) { Events << QStringLiteral("BeforePost"); });
        ASet.SetAfterPost([this](TDataSet*) { Events << QStringLiteral("AfterPost"); });
        ASet.SetBeforeDelete([this](TDataSet*) { Events << QStringLiteral("BeforeDelete"); });
        ASet.SetAfterDelete([this](TDataSet*) { Events << QStringLiteral("AfterDelete"); });
        ASet.SetBeforeScroll([this](TDataSet*) { Events << QStringLiteral("BeforeScroll"); });
        ASet.SetAfterScroll([this](TDataSet*) { Events << QStringLiteral("AfterScroll"); });
        ASet.SetAfterInsert([this](TDataSet*) { Events << QStringLiteral("AfterInsert"); });
        ASet.SetAfterCancel([this](TDataSet*) { Events << QStringLiteral("AfterCancel"); });
    }
    // Emptying the list on each call means an expectation covers just the events since the
    // previous Take. No events give an empty text.
    QString Take()
    {
        QString text = Events.join(QLatin1Char(' '));
        Events.clear();
        return text;
    }
};

} // namespace

TEST(DataSetFields, LookupIgnoresCaseAndNamesTheMissingField)
{
    auto set = MakeNumberedSet(1);
    set->SetName(QStringLiteral("T_Contact"));
    // Compares addresses: both lookups must lead to the same field object, not to two equal ones.
    EXPECT_EQ(&set->FieldByName(QStringLiteral("c_name")), set->FindField(kName));
    // Index counts from 0 and FieldNo from 1, so the second field has Index 1 while the first has
    // FieldNo 1.
    EXPECT_EQ(set->FieldByName(QStringLiteral("C_NAME")).Index(), 1);
    EXPECT_EQ(set->FieldByName(QStringLiteral("c_id")).FieldNo(), 1);
    // FindField reports an unknown name with a null pointer; FieldByName raises instead, and its
    // message has to name both the field and the set.
    EXPECT_EQ(set->FindField(QStringLiteral("C_Nope")), nullptr);
    try {
        set->FieldByName(QStringLiteral("C_Nope"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("C_Nope"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("T_Contact"))) << e.what();
    }
    // Duplicate and empty names are refused when the structure is defined.
    TMemDataSet other;
    other.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    // "a" clashes with "A" because names are compared without case. The next call shows that a
    // name of blanks counts as empty.
    EXPECT_THROW(other.FieldDefs().Add(QStringLiteral("a"), TFieldType::ftString), EDatabaseError);
    EXPECT_THROW(other.FieldDefs().Add(QStringLiteral(" "), TFieldType::ftString), EDatabaseError);
    TMemDataSet empty;
    // With no field defined there is no structure to open, and the failed Open must leave the set
    // inactive.
    EXPECT_THROW(empty.Open(), EDatabaseError);
    EXPECT_FALSE(empty.Active());
}

TEST(DataSetFields, TypedAccessorsConvertAndNullsReadAsEmpty)
{
    auto set = MakeSet();
    // A new record starts with Null fields and accepts writes, which gives one place to check
    // both. It is never posted.
    set->Append();
    TField& id = set->FieldByName(kId);
    TField& name = set->FieldByName(kName);
    TField& amount = set->FieldByName(QStringLiteral("C_Amount"));
    TField& time = set->FieldByName(QStringLiteral("C_Time"));
    TField& done = set->FieldByName(QStringLiteral("C_Done"));
    TField& data = set->FieldByName(QStringLiteral("C_Data"));
    TField& note = set->FieldByName(QStringLiteral("C_Note"));
    TField& big = set->FieldByName(QStringLiteral("C_Big"));

    EXPECT_TRUE(id.IsNull());
    // A Null integer reads as 0, so IsNull is what tells it apart from a stored 0.
    EXPECT_EQ(id.AsInteger(), 0);
    EXPECT_EQ(name.AsString(), QString());
    EXPECT_FALSE(done.AsBoolean());
    EXPECT_TRUE(data.AsBytes().isEmpty());

    // Surrounding blanks are ignored and the value is kept in the field's own type: " 42 " is
    // stored as the int 42 and reads back as "42".
    id.SetAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(id.Value().typeId(), QMetaType::Int);
    EXPECT_EQ(id.AsInteger(), 42);
    EXPECT_EQ(id.AsString(), QStringLiteral("42"));
    name.SetAsInteger(7);
    EXPECT_EQ(name.AsInteger(), 7);
    EXPECT_EQ(name.Value(), QVariant(QStringLiteral("7")));
    amount.SetAsString(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(amount.AsFloat(), 2.5);
    // The fraction is rounded, not cut off: 2.5 gives 3, where truncation would give 2.
    EXPECT_EQ(amount.AsInteger(), 3);
    done.SetAsString(QStringLiteral("true"));
    EXPECT_TRUE(done.AsBoolean());
    EXPECT_EQ(done.AsString(), QStringLiteral("True"));
    // This is 2^53 + 1, the first positive whole number a double cannot hold. Any detour through a
    // double would return 9007199254740992.
    big.SetAsLargeInt(9007199254740993LL);
    EXPECT_EQ(big.AsLargeInt(), 9007199254740993LL);

    // Date-times are the design's day count; the null date is a value, not Null.
    time.SetAsString(QStringLiteral("2024-03-05 07:08:09"));
    EXPECT_DOUBLE_EQ(time.AsDateTime(), EncodeDateTime(2024, 3, 5, 7, 8, 9, 0));
    EXPECT_EQ(time.AsString(), QStringLiteral("2024-03-05 07:08:09"));
    time.SetValue(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // At midnight the text leaves out the time part, unlike the 07:08:09 value above.
    EXPECT_EQ(time.AsString(), QStringLiteral("2024-03-05"));
    time.SetAsDateTime(3000000.0);
    EXPECT_FALSE(time.IsNull());
    EXPECT_EQ(time.AsDateTime(), 3000000.0);

    // Blobs keep bytes; text through a blob goes through the legacy code page,
    // text fields give their UTF-8 bytes.
    data.SetAsBytes(QByteArray("\x00\x01\xff", 3));
    // The length 3 is passed because the data starts with a zero byte; without it QByteArray would
    // stop there and both sides would be empty.
    EXPECT_EQ(data.AsBytes(), QByteArray("\x00\x01\xff", 3));
    data.SetAsString(QStringLiteral("caf\u00e9"));
    // The accented letter becomes the single byte E9 in the blob, while the text field below reads
    // the two bytes C3 A9 as that same letter.
    EXPECT_EQ(data.AsBytes(), QByteArray("caf\xe9"));
    EXPECT_EQ(data.AsString(), QStringLiteral("caf\u00e9"));
    note.SetAsBytes(QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(note.AsString(), QStringLiteral("caf\u00e9"));
    // An empty text is a value.
    name.SetAsString(QString());
    // Even a null QString is stored as an empty text; Clear is the call that makes the field Null.
    EXPECT_FALSE(name.IsNull());
    name.Clear();
    EXPECT_TRUE(name.IsNull());
}

TEST(DataSetFields, BadValuesRaiseAndChangeNothing)
{
    auto set = MakeSet({{1, QStringLiteral("A")}});
    // The set must be in edit state first; otherwise the writes would fail for that reason and the
    // conversion would not be reached.
    set->Edit();
    TField& id = set->FieldByName(kId);
    TField& time = set->FieldByName(QStringLiteral("C_Time"));
    TField& done = set->FieldByName(QStringLiteral("C_Done"));
    struct TCase {
        TField* Field;
        QVariant Value;
    };
    // Besides plain nonsense the table holds a number with a trailing letter, 3000000000, which
    // exceeds the int maximum of 2147483647, a list where one value is expected, and a day that
    // February 2024 does not have.
    const TCase cases[] = {
        {&id, QStringLiteral("abc")},     {&id, QStringLiteral("1.5x")},         {&id, 3000000000.0},
        {&id, QVariantList{1, 2}},        {&time, QStringLiteral("2024-02-30")}, {&time, QStringLiteral("yesterday")},
        {&done, QStringLiteral("maybe")},
    };
    for (const TCase& c : cases) {
        // Kept to show that a refused value leaves the previous one in place, be it the id 1 or a
        // Null.
        QVariant before = c.Field->Value();
        EXPECT_THROW(c.Field->SetValue(c.Value), EConvertError) << c.Value.toString().toStdString();
        EXPECT_EQ(c.Field->Value(), before);
    }
    // All the writes so far failed, so the edit must still count as untouched.
    EXPECT_FALSE(set->Modified());
    TMemDataSet small;
    small.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftSmallint);
    small.CreateDataSet();
    small.Append();
    // A 16-bit field ends at 32767, so 40000 raises instead of wrapping round. The lowest value,
    // -32768, is still accepted.
    EXPECT_THROW(small.Fields()[0]->SetAsInteger(40000), EConvertError);
    small.Fields()[0]->SetAsInteger(-32768);
    EXPECT_EQ(small.Fields()[0]->AsInteger(), -32768);
}

TEST(DataSetFields, WritesNeedEditStateAWritableFieldAndAnOpenSet)
{
    auto set = MakeNumberedSet(2);
    TField& name = set->FieldByName(kName);
    // The set is in Browse state, so the write is refused although the field itself is writable.
    EXPECT_THROW(name.SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_EQ(name.AsString(), QStringLiteral("N1"));
    EXPECT_FALSE(name.CanModify());

    name.SetReadOnly(true);
    set->Edit();
    // Now the edit state is right and the field's own flag is what refuses the write. Both
    // conditions have to hold.
    EXPECT_THROW(name.SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_EQ(name.AsString(), QStringLiteral("N1"));
    name.SetReadOnly(false);
    name.SetAsString(QStringLiteral("x"));
    set->Cancel();

    set->SetReadOnly(true);
    // A read-only set refuses before it changes state: after three failed calls it is still in
    // Browse with both rows.
    EXPECT_FALSE(set->CanModify());
    EXPECT_THROW(set->Edit(), EDatabaseError);
    EXPECT_THROW(set->Append(), EDatabaseError);
    EXPECT_THROW(set->Delete(), EDatabaseError);
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(set->RecordCount(), 2);

    set->Close();
    // The field object outlives Close, so the reference can still be used, but reading through it
    // raises because there is no open record.
    EXPECT_THROW(name.AsString(), EDatabaseError);
    EXPECT_THROW(set->Next(), EDatabaseError);
}

TEST(DataSetEditing, EditPostCancelKeepOldValuesAndModified)
{
    auto set = MakeSet({{1, QStringLiteral("Ann"), 10.0}, {2, QStringLiteral("Bob"), 20.0}});
    TField& name = set->FieldByName(kName);
    // Outside an edit OldValue equals the stored value.
    EXPECT_EQ(name.OldValue(), QVariant(QStringLiteral("Ann")));

    set->Edit();
    EXPECT_EQ(set->State(), TDataSetState::dsEdit);
    // Entering edit state is not a change; Modified turns true with the first write, and just for
    // the field written.
    EXPECT_FALSE(set->Modified());
    name.SetAsString(QStringLiteral("Anna"));
    EXPECT_TRUE(set->Modified());
    EXPECT_TRUE(name.Modified());
    EXPECT_FALSE(set->FieldByName(QStringLiteral("C_Amount")).Modified());
    EXPECT_EQ(name.AsString(), QStringLiteral("Anna"));
    // During the edit the field reads the new text while OldValue keeps giving the stored one,
    // until Post replaces it.
    EXPECT_EQ(name.OldValue(), QVariant(QStringLiteral("Ann")));
    set->Cancel();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(name.AsString(), QStringLiteral("Ann"));
    EXPECT_FALSE(set->Modified());

    set->Edit();
    name.SetAsString(QStringLiteral("Anna"));
    // Clearing the flag without a post keeps the edit and its values.
    set->SetModified(false);
    EXPECT_EQ(set->State(), TDataSetState::dsEdit);
    EXPECT_EQ(name.AsString(), QStringLiteral("Anna"));
    // Post does not depend on the Modified flag: it was cleared above, yet "Anna" is stored.
    set->Post();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(name.Modified());
    EXPECT_EQ(name.AsString(), QStringLiteral("Anna"));
    // The posted value is the new baseline, so OldValue moves from "Ann" to "Anna".
    EXPECT_EQ(name.OldValue(), QVariant(QStringLiteral("Anna")));

    // Insert: OldValue is Null; Post and Cancel outside an edit do nothing.
    set->Append();
    EXPECT_TRUE(name.OldValue().isNull());
    // This Cancel drops the new row. The Post and Cancel after it run in Browse state and must
    // neither raise nor add a row.
    set->Cancel();
    set->Post();
    set->Cancel();
    EXPECT_EQ(set->RecordCount(), 2);
}

TEST(DataSetEditing, ScrollingPostsAModifiedEditAndCancelsAnUnmodifiedInsert)
{
    auto set = MakeNumberedSet(3);
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("changed"));
    set->Next();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    // RecordValue takes a row index and a field index, both from 0, and reads without moving the
    // cursor. Here it reads the name in row 1 while the cursor is on row 2.
    EXPECT_EQ(set->RecordValue(0, 1), QVariant(QStringLiteral("changed")));

    set->Append();
    // With the flag cleared, First must discard the new row instead of posting it, so the count
    // stays 3.
    set->SetModified(false);
    set->First();
    EXPECT_EQ(set->RecordCount(), 3);
}

TEST(DataSetEditing, BeforePostAbortLeavesTheEditAsItWas)
{
    auto set = MakeNumberedSet(2);
    set->Next();
    // Captured by reference, so setting it to false later lets the same installed handler pass.
    bool refuse = true;
    set->SetBeforePost([&refuse](TDataSet*) {
        if (refuse)
            Abort();
    });
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("edited"));
    EXPECT_THROW(set->Post(), EAbort);
    EXPECT_EQ(set->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(set->Modified());
    EXPECT_EQ(set->FieldByName(kName).AsString(), QStringLiteral("edited"));
    // The field shows "edited" but the stored row still says "N2": the abort comes before anything
    // is written.
    EXPECT_EQ(set->RecordValue(1, 1), QVariant(QStringLiteral("N2")));
    // A scroll posts first, so the abort stops the scroll too.
    EXPECT_THROW(set->First(), EAbort);
    // The cursor must not have moved, or the pending edit would end up on another row.
    EXPECT_EQ(CurrentId(*set), 2);
    refuse = false;
    set->Post();
    EXPECT_EQ(set->RecordValue(1, 1), QVariant(QStringLiteral("edited")));
}

TEST(DataSetEditing, RequiredFieldMustHaveAValue)
{
    auto set = MakeNumberedSet(1);
    set->Append();
    set->FieldByName(kName).SetAsString(QStringLiteral("no id"));
    try {
        set->Post();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(kId)) << e.what();
    }
    // A refused Post keeps the insert open with its values, so the missing id can be filled in and
    // the same record posted again.
    EXPECT_EQ(set->State(), TDataSetState::dsInsert);
    EXPECT_EQ(set->FieldByName(kName).AsString(), QStringLiteral("no id"));
    set->FieldByName(kId).SetAsInteger(9);
    set->Post();
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{1, 9}));
}

TEST(DataSetEditing, AppendRecordWithABadValueLeavesNoRow)
{
    auto set = MakeNumberedSet(1);
    // Values go to the fields by position, so "x" meets the integer id and cannot be converted.
    EXPECT_THROW(set->AppendRecord({QStringLiteral("x")}), EConvertError);
    EXPECT_THROW(set->AppendRecord(QVariantList(20, 1)), EDatabaseError);
    // AppendRecord has to undo the insert it started when it fails; otherwise the set would stay
    // in Insert state with a half-filled row.
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{1}));
}

TEST(DataSetEditing, InsertGoesBeforeTheCurrentRowAppendAtTheEnd)
{
    auto set = MakeNumberedSet(3);
    set->Next();
    set->Insert();
    // A row being inserted has no number yet. Stored rows count from 1, as the 5 for the last row
    // below shows.
    EXPECT_EQ(set->RecNo(), 0);
    set->FieldByName(kId).SetAsInteger(10);
    set->Post();
    EXPECT_EQ(CurrentId(*set), 10);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{1, 10, 2, 3}));
    set->First();
    set->Append();
    set->FieldByName(kId).SetAsInteger(11);
    set->Post();
    EXPECT_EQ(set->RecNo(), 5);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{1, 10, 2, 3, 11}));

    // Cancelling an insert returns to the row that was current.
    set->SetRecNo(3);
    set->Insert();
    set->Cancel();
    // The ids are 1, 10, 2, 3, 11, so record number 3 is the row with id 2, not 3.
    EXPECT_EQ(CurrentId(*set), 2);
    // Edit on an empty set inserts.
    auto empty = MakeSet();
    // There is no row to edit here, so callers of Edit must be ready to find themselves in Insert
    // state.
    empty->Edit();
    EXPECT_EQ(empty->State(), TDataSetState::dsInsert);
}

TEST(DataSetEditing, EventOrderOfInsertPostEditDeleteAndCancel)
{
    auto set = MakeNumberedSet(2);
    TEventLog log;
    log.Attach(*set);

    set->Append();
    // Opening a new row moves the cursor, so AfterInsert runs between the two scroll events.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforeScroll AfterInsert AfterScroll"));
    set->FieldByName(kId).SetAsInteger(3);
    set->Post();
    EXPECT_EQ(log.Take(), QStringLiteral("BeforePost AfterPost"));
    set->Edit();
    set->Cancel();
    // Cancelling an edit stays on the same row and therefore raises no scroll events.
    EXPECT_EQ(log.Take(), QStringLiteral("AfterCancel"));
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("x"));
    set->Prior();
    // The post is complete before the scroll begins, so a BeforeScroll handler already sees the
    // stored row.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforePost AfterPost BeforeScroll AfterScroll"));
    set->Delete();
    // Delete nests its events: BeforeScroll comes before the row goes, and AfterScroll comes last,
    // when the cursor is on its new row.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforeDelete BeforeScroll AfterDelete AfterScroll"));
    set->Last();
    set->Next();
    // After the delete the cursor is already on the last row, id 3. Last and Next change no row,
    // yet each raises its pair of events.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforeScroll AfterScroll BeforeScroll AfterScroll"));
    // A failed locate does not scroll.
    EXPECT_FALSE(set->Locate(kId, 99));
    EXPECT_EQ(log.Take(), QString());
}

TEST(DataSetEditing, HandlersCanBeReadSwappedAndReplacedWhileRunning)
{
    auto set = MakeNumberedSet(2);
    QStringList calls;
    set->SetBeforePost([&calls](TDataSet*) { calls << QStringLiteral("outer"); });
    // A hook that chains the previous handler and suspends itself while it posts.
    TDataSetNotifyEvent previous = set->BeforePost();
    // The previous handler is captured by value, because the slot it was read from is overwritten
    // by this very call.
    set->SetBeforePost([&, previous](TDataSet* ASet) {
        previous(ASet);
        TDataSetNotifyEvent self = ASet->BeforePost();
        // With the slot empty, a post made at this point would not enter the hook again. The
        // running function still uses its captures afterwards, so the set must keep it alive while
        // its slot changes.
        ASet->SetBeforePost(nullptr);
        calls << QStringLiteral("hook");
        ASet->SetBeforePost(self);
    });
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("x"));
    set->Post();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("outer"), QStringLiteral("hook")}));
    // The hook put itself back, so the slot must be filled again after the post.
    ASSERT_TRUE(static_cast<bool>(set->BeforePost()));

    // A field handler that removes itself on its first run.
    int changes = 0;
    TField& name = set->FieldByName(kName);
    // The first write runs the handler, which then empties its own slot; the second write finds
    // nothing to call, so the count stays 1.
    name.SetOnChange([&changes](TField* AField) {
        ++changes;
        AField->SetOnChange(nullptr);
    });
    set->Edit();
    name.SetAsString(QStringLiteral("a"));
    name.SetAsString(QStringLiteral("b"));
    EXPECT_EQ(changes, 1);
    set->Cancel();
}

TEST(DataSetNavigation, BofEofAndDeletingTheLastRow)
{
    auto empty = MakeSet();
    // With no rows the cursor is at both ends at once, and moves do nothing but also do not raise.
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->IsEmpty());
    empty->Next();
    empty->Last();
    EXPECT_TRUE(empty->Bof() && empty->Eof());
    EXPECT_THROW(empty->Delete(), EDatabaseError);

    auto set = MakeNumberedSet(3);
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    set->Prior();
    EXPECT_TRUE(set->Bof());
    set->Next();
    EXPECT_FALSE(set->Bof());
    set->Last();
    // Last sets Eof while the cursor is still on a real row, so Eof does not mean that there is no
    // current record.
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(CurrentId(*set), 3);
    set->Next();
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(CurrentId(*set), 3);
    // Moving back clears Eof and goes from row 3 to row 2; it does not first use up a step to
    // leave the end.
    set->Prior();
    EXPECT_FALSE(set->Eof());
    EXPECT_EQ(CurrentId(*set), 2);

    std::vector<int> backwards;
    // Arriving at row 1 does not set Bof; the Prior after it does. That is why the loop still
    // collects id 1 before it stops.
    for (set->Last(); !set->Bof(); set->Prior())
        backwards.push_back(CurrentId(*set));
    EXPECT_EQ(backwards, (std::vector<int>{3, 2, 1}));

    // Deleting while walking: the cursor moves to the following row, and after
    // the last row went it sits on the new last row with Eof set.
    auto walk = MakeNumberedSet(6);
    while (!walk->Eof()) {
        // Next must not follow a Delete, as that would skip a row: deleting 2 already puts the
        // cursor on 3. Deleting 6 leaves it on 5 with Eof set, which ends the loop.
        if (CurrentId(*walk) % 2 == 0)
            walk->Delete();
        else
            walk->Next();
    }
    EXPECT_EQ(VisibleIds(*walk), (std::vector<int>{1, 3, 5}));
    walk->Last();
    walk->Delete();
    EXPECT_TRUE(walk->Eof());
    EXPECT_EQ(CurrentId(*walk), 3);
    // Removes 3 and then 1, the last two rows. The set is then at both ends with record number 0.
    walk->Delete();
    walk->Delete();
    EXPECT_TRUE(walk->Bof() && walk->Eof());
    EXPECT_EQ(walk->RecNo(), 0);
}

TEST(DataSetNavigation, DeleteInEditDropsTheEditAndDeleteInInsertCancels)
{
    auto set = MakeNumberedSet(3);
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("gone"));
    // Drops the pending text and also deletes the row itself, id 1. In Insert state, below, Delete
    // discards just the new row.
    set->Delete();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{2, 3}));
    set->Insert();
    set->Delete();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{2, 3}));
    // A BeforeDelete abort keeps the row.
    set->SetBeforeDelete([](TDataSet*) { Abort(); });
    EXPECT_THROW(set->Delete(), EAbort);
    EXPECT_EQ(set->RecordCount(), 2);
}

TEST(DataSetBookmarks, InvalidAfterDeleteFilterAndClose)
{
    auto set = MakeNumberedSet(4);
    set->SetRecNo(3);
    // Record 3 has id 3. It stays in the set, so it can show the effect of the filter alone, while
    // the bookmark on id 1 shows the effect of a delete.
    TBookmark third = set->GetBookmark();
    set->First();
    TBookmark first = set->GetBookmark();
    EXPECT_TRUE(set->BookmarkValid(third));
    set->GotoBookmark(third);
    EXPECT_EQ(CurrentId(*set), 3);

    // Filtered out: invalid; back in view: valid again.
    set->SetFilter(QStringLiteral("C_ID <> 3"));
    set->SetFiltered(true);
    EXPECT_FALSE(set->BookmarkValid(third));
    EXPECT_THROW(set->GotoBookmark(third), EDatabaseError);
    // The failed GotoBookmark must leave the cursor where it was.
    EXPECT_EQ(CurrentId(*set), 1);
    set->SetFiltered(false);
    EXPECT_TRUE(set->BookmarkValid(third));

    // Deleted: invalid, also when a new row takes the deleted row's place.
    set->GotoBookmark(first);
    set->Delete();
    EXPECT_FALSE(set->BookmarkValid(first));
    // The set has four rows again, so a bookmark that merely checked a position against the count
    // would wrongly fit.
    set->AppendRecord({5});
    EXPECT_FALSE(set->BookmarkValid(first));
    EXPECT_THROW(set->GotoBookmark(first), EDatabaseError);
    EXPECT_FALSE(set->BookmarkValid(TBookmark()));

    // A bookmark of another set never fits, nor one from before a reopen.
    auto other = MakeNumberedSet(4);
    // The other set also has a row with id 3, so neither equal data nor an equal position is
    // enough.
    EXPECT_FALSE(other->BookmarkValid(third));
    set->Insert();
    // A row still being inserted cannot be marked; the bookmark handed out is null.
    EXPECT_TRUE(set->GetBookmark().IsNull());
    set->Cancel();
    set->Close();
    set->Open();
    EXPECT_FALSE(set->BookmarkValid(third));
}

TEST(DataSetLocate, FieldsCaseAndPartialKeys)
{
    auto set = MakeSet({{1, QStringLiteral("Anderson"), 1.5, QVariant(), true},
                        {2, QStringLiteral("anders"), 2.5, QVariant(), false},
                        {3, QVariant(), 2.5, EncodeDate(2024, 3, 5), true},
                        {4, QStringLiteral("Bell"), 2.5, EncodeDate(2024, 3, 5), false}});
    using O = TLocateOption;
    struct TCase {
        const char* Fields;
        QVariant Values;
        TLocateOptions Options;
        int Expected; // 0: not found
    };
    // Text that cannot be converted to the field's type, such as "two" for an integer, means not
    // found rather than an error. A Null key matches Null fields. When several rows match, the
    // first in row order wins: "ANDER" with both options fits 1 and 2 and gives 1.
    const TCase cases[] = {
        {"C_ID", 3, {}, 3},
        {"c_id", QStringLiteral("2"), {}, 2},
        {"C_ID", QStringLiteral("two"), {}, 0},
        {"C_ID", 99, {}, 0},
        {"C_Name", QStringLiteral("anders"), {}, 2},
        {"C_Name", QStringLiteral("ANDERS"), {}, 0},
        {"C_Name", QStringLiteral("ANDERS"), O::loCaseInsensitive, 2},
        {"C_Name", QStringLiteral("Ander"), {}, 0},
        {"C_Name", QStringLiteral("Ander"), O::loPartialKey, 1},
        {"C_Name", QStringLiteral("ander"), O::loPartialKey, 2},
        {"C_Name", QStringLiteral("ANDER"), O::loPartialKey | O::loCaseInsensitive, 1},
        {"C_Name", QVariant(), {}, 3},
        {"C_Amount;C_Done", QVariantList{2.5, false}, {}, 2},
        {"C_Amount; C_Done ;C_Name", QVariantList{2.5, false, QStringLiteral("Bell")}, {}, 4},
        {"C_Time;C_Done", QVariantList{QStringLiteral("2024-03-05"), false}, {}, 4},
        {"C_Time", QVariantList{QVariant()}, {}, 1},
    };
    for (const TCase& c : cases) {
        // Starting on the last row shows that the search begins at the first one, and a failed
        // search must leave the cursor on id 4.
        set->Last();
        bool found = set->Locate(QString::fromLatin1(c.Fields), c.Values, c.Options);
        // The result is checked apart from the cursor, since a match on id 4 and a failure both
        // end on that row.
        EXPECT_EQ(found, c.Expected != 0) << c.Fields << " " << c.Values.toString().toStdString();
        EXPECT_EQ(CurrentId(*set), c.Expected != 0 ? c.Expected : 4) << c.Fields;
    }
    // Two fields need a list with two values. Names that do not exist, or a list of nothing but
    // separators, raise as well.
    EXPECT_THROW(set->Locate(QStringLiteral("C_Amount;C_Done"), 2.5), EDatabaseError);
    EXPECT_THROW(set->Locate(QStringLiteral("C_Nope"), 1), EDatabaseError);
    EXPECT_THROW(set->Locate(QStringLiteral(" ; "), 1), EDatabaseError);

    // Locate sees only the visible rows.
    set->SetFilter(QStringLiteral("C_Done"));
    // A boolean field alone is a complete filter, so ids 1 and 3 stay in view and id 2 can no
    // longer be found.
    set->SetFiltered(true);
    EXPECT_FALSE(set->Locate(QStringLiteral("C_ID"), 2));
    EXPECT_TRUE(set->Locate(QStringLiteral("C_ID"), 3));
}

namespace {

// Counts what a data source passes on to its links and writes nothing back, so the set changes
// solely through the calls a test makes.
class TCountingLink : public TDataLink {
public:
    int ActiveChanges = 0;
    int EditingChanges = 0;
    int Changed = 0;
    int Scrolled = 0;
    int Updates = 0;
    // Names of the fields reported by RecordChanged, in order of arrival.
    QStringList Fields;

protected:
    void ActiveChanged() override { ++ActiveChanges; }
    void EditingChanged() override { ++EditingChanges; }
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled() override { ++Scrolled; }
    // Reads the name at once, so AField has to point to a field.
    void RecordChanged(TField* AField) override { Fields << AField->FieldName(); }
    void UpdateData() override { ++Updates; }
};

} // namespace

TEST(DataSetControls, DisableControlsNestsAndReportsOnceAtTheEnd)
{
    auto set = MakeNumberedSet(5);
    // The source gets a plain pointer; the set stays owned by the local variable above.
    TDataSource source(set.get());
    TCountingLink link;
    link.SetDataSource(&source);
    EXPECT_TRUE(link.Active());

    set->Next();
    EXPECT_EQ(link.Scrolled, 1);
    // Two calls need two EnableControls calls; the first of them must not wake the link yet.
    set->DisableControls();
    set->DisableControls();
    EXPECT_TRUE(set->ControlsDisabled());
    int scrolls = 0;
    set->SetAfterScroll([&scrolls](TDataSet*) { ++scrolls; });
    // Over five rows this makes six scrolls: one by First and five by Next, the last of which just
    // reaches Eof. The edit that follows is therefore on row 5.
    for (set->First(); !set->Eof(); set->Next()) {
    }
    set->Edit();
    set->FieldByName(kName).SetAsString(QStringLiteral("quiet"));
    set->Post();
    set->EnableControls();
    EXPECT_TRUE(set->ControlsDisabled());
    EXPECT_EQ(link.Changed, 0);
    set->EnableControls();
    EXPECT_FALSE(set->ControlsDisabled());
    // Events ran all along; the link heard nothing until the end, then once.
    EXPECT_GT(scrolls, 5);
    // Still the 1 from before DisableControls: the scrolls, the edit and the post are folded into
    // a single DataSetChanged.
    EXPECT_EQ(link.Scrolled, 1);
    EXPECT_EQ(link.Changed, 1);
    EXPECT_EQ(link.EditingChanges, 0);
    EXPECT_TRUE(link.Fields.isEmpty());
    // An unbalanced EnableControls does nothing.
    set->EnableControls();
    EXPECT_FALSE(set->ControlsDisabled());
}

TEST(DataSetControls, LinksFollowStateFieldsAndPosts)
{
    auto set = MakeNumberedSet(2);
    // Declared outside the block so that it outlives the source and can be checked after the
    // source is destroyed.
    TCountingLink link;
    QStringList order;
    {
        TDataSource source;
        link.SetDataSource(&source);
        // A source without a set is not enough; the link turns active when the source gets an open
        // one.
        EXPECT_FALSE(link.Active());
        source.SetDataSet(set.get());
        EXPECT_TRUE(link.Active());
        EXPECT_EQ(source.State(), TDataSetState::dsBrowse);
        source.SetOnUpdateData([&order](TDataSource*) { order << QStringLiteral("UpdateData"); });
        set->SetBeforePost([&order](TDataSet*) { order << QStringLiteral("BeforePost"); });

        set->Edit();
        EXPECT_TRUE(link.Editing());
        set->FieldByName(kName).SetAsString(QStringLiteral("x"));
        EXPECT_EQ(link.Fields, QStringList{kName});
        set->Post();
        EXPECT_FALSE(link.Editing());
        EXPECT_EQ(link.Updates, 1);
        // Links must hand over their pending values before BeforePost runs, so that a handler
        // checking the record sees what is about to be stored.
        EXPECT_EQ(order, (QStringList{QStringLiteral("UpdateData"), QStringLiteral("BeforePost")}));
        // the links write their pending values alone, without a post; in
        // Browse state there is nothing to write
        set->UpdateRecord();
        EXPECT_EQ(link.Updates, 1);
        set->Edit();
        set->UpdateRecord();
        // The second hand-over comes from UpdateRecord alone, and the set stays in edit state.
        EXPECT_EQ(link.Updates, 2);
        EXPECT_TRUE(link.Editing());
        set->Cancel();
        order.clear();

        source.SetEnabled(false);
        EXPECT_FALSE(link.Active());
        // A disabled source reports Inactive although its set is still open in Browse state.
        EXPECT_EQ(source.State(), TDataSetState::dsInactive);
        source.SetEnabled(true);
        set->Close();
        EXPECT_FALSE(link.Active());
        set->Open();
        EXPECT_TRUE(link.Active());
    }
    // The source is gone: the link is unbound, the set no longer calls it.
    EXPECT_EQ(link.DataSource(), nullptr);
    // Would reach a destroyed object if the source had not removed itself from the set.
    set->Next();

    // A set destroyed before its source and link unbinds them.
    TDataSource source;
    TCountingLink second;
    {
        auto shortLived = MakeNumberedSet(1);
        source.SetDataSet(shortLived.get());
        second.SetDataSource(&source);
        EXPECT_TRUE(second.Active());
    }
    // The source must drop its pointer when the set goes, and the link then turns inactive through
    // it.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(second.Active());
}

TEST(DataSetSort, StableNullsFirstAndCaseInsensitive)
{
    auto set = MakeSet({{1, QStringLiteral("beta"), 2.0},
                        {2, QVariant(), 1.0},
                        {3, QStringLiteral("Alpha"), 2.0},
                        {4, QStringLiteral("BETA"), 1.0},
                        {5, QStringLiteral("alpha"), QVariant()},
                        {6, QVariant(), 2.0}});
    // The cursor is on id 4 and has to follow that row through the sort, not stay at position 4.
    set->SetRecNo(4);
    set->Sort({{kName}});
    // Equal names keep their order (1 before 4, 3 before 5, 2 before 6).
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{2, 6, 3, 5, 1, 4}));
    EXPECT_EQ(CurrentId(*set), 4);
    // Descending order turns the groups round, which puts the Nulls last, but rows with equal
    // names still keep 1 before 4 and 3 before 5.
    set->Sort({{kName, true}});
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{1, 4, 3, 5, 2, 6}));
    set->Sort({{QStringLiteral("C_Amount")}, {kName, true}});
    // The Null amount comes first (5). Amount 1.0 holds 4 and 2, and 2.0 holds 1, 3 and 6; within
    // each, names run downwards with Null last.
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{5, 4, 2, 1, 3, 6}));

    // An unknown field changes nothing.
    EXPECT_THROW(set->Sort({{QStringLiteral("C_Nope")}}), EDatabaseError);
    // The two keys of the last good sort remain in force after the failure.
    EXPECT_EQ(set->SortFields().size(), 2);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{5, 4, 2, 1, 3, 6}));
}

TEST(DataSetSort, PostedRowsKeepTheOrderAndTheFilter)
{
    auto set = MakeNumberedSet(5);
    set->Sort({{kId, true}});
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{5, 4, 3, 2, 1}));
    set->Append();
    set->FieldByName(kId).SetAsInteger(3);
    set->FieldByName(kName).SetAsString(QStringLiteral("second three"));
    set->Post();
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{5, 4, 3, 3, 2, 1}));
    // The new 3 is placed behind the existing 3, at position 4 of 5, 4, 3, 3, 2, 1, and the cursor
    // goes with it.
    EXPECT_EQ(set->RecNo(), 4);
    EXPECT_EQ(set->FieldByName(kName).AsString(), QStringLiteral("second three"));

    set->Locate(kId, 5);
    set->Edit();
    set->FieldByName(kId).SetAsInteger(0);
    set->Post();
    // Changing the key from 5 to 0 moves the row from the front to the end on Post, again with the
    // cursor on it.
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{4, 3, 3, 2, 1, 0}));
    EXPECT_EQ(CurrentId(*set), 0);

    set->SetFilter(QStringLiteral("C_ID >= 2"));
    set->SetFiltered(true);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{4, 3, 3, 2}));
    // A row edited out of the filter leaves the view; the cursor takes the next row.
    set->Locate(kId, 4);
    set->Edit();
    set->FieldByName(kId).SetAsInteger(1);
    set->Post();
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{3, 3, 2}));
    // The edited row was the first in view, so its successor is now record 1.
    EXPECT_EQ(set->RecNo(), 1);
    // A new row that passes goes to its sorted place among the visible rows.
    set->Append();
    set->FieldByName(kId).SetAsInteger(7);
    set->Post();
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{7, 3, 3, 2}));
    EXPECT_EQ(CurrentId(*set), 7);
    set->SetFiltered(false);
    // Rows hidden by the filter kept their sorted places, including the 4 that was changed to 1.
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{7, 3, 3, 2, 1, 1, 0}));
    // An empty list stops keeping an order.
    set->Sort({});
    set->Append();
    set->FieldByName(kId).SetAsInteger(9);
    set->Post();
    // The rows stay as they were last ordered, but 9 goes to the end, where the old descending
    // order would have put it first.
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{7, 3, 3, 2, 1, 1, 0, 9}));
}

TEST(DataSetFilter, MalformedFilterRaisesWithPositionAndChangesNothing)
{
    auto set = MakeNumberedSet(4);
    set->SetFilter(QStringLiteral("C_ID > 1"));
    set->SetFiltered(true);
    // Moves to id 3, so that a cursor wrongly reset to the first visible row, id 2, would be
    // noticed.
    set->Next();
    // In turn: a missing operand, an unknown field, text compared with an integer, an unclosed
    // parenthesis and LIKE without a pattern.
    const char* bad[] = {"C_ID >", "C_Nope = 1", "C_ID = 'x'", "(C_ID = 1", "C_Name LIKE"};
    for (const char* text : bad) {
        try {
            set->SetFilter(QString::fromLatin1(text));
            // ADD_FAILURE records the failure and carries on, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "no error for " << text;
        } catch (const EFilterExpressionError& e) {
            EXPECT_GT(e.Position(), 0) << text;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("position %1").arg(e.Position()))) << e.what();
        }
        EXPECT_EQ(set->Filter(), QStringLiteral("C_ID > 1"));
        EXPECT_TRUE(set->Filtered());
        EXPECT_EQ(VisibleIds(*set), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(CurrentId(*set), 3);
    }
    // A filter set while closed is bound at Open; a field it names must exist then.
    set->Close();
    set->SetFilter(QStringLiteral("C_Gone = 1"));
    // SetFilter accepted the text because there were no open fields to check it against; the error
    // comes here and the set stays closed.
    EXPECT_THROW(set->Open(), EFilterExpressionError);
    EXPECT_FALSE(set->Active());
}

TEST(DataSetFilter, FilteredFindAndOptions)
{
    auto set = MakeSet({{1, QStringLiteral("Ann")},
                        {2, QStringLiteral("bob")},
                        {3, QStringLiteral("Bob")},
                        {4, QStringLiteral("Cy")},
                        {5, QStringLiteral("BOB")}});
    // Setting the text alone hides nothing; SetFiltered switches the view.
    set->SetFilter(QStringLiteral("C_Name = 'Bob'"));
    EXPECT_FALSE(set->Filtered());
    EXPECT_EQ(set->RecordCount(), 5);
    // Find* moves among matching rows while all rows stay visible.
    EXPECT_TRUE(set->FindFirst());
    EXPECT_EQ(CurrentId(*set), 3);
    // Without the option just 'Bob' matches, so there is no further row and the cursor stays on 3.
    EXPECT_FALSE(set->FindNext());
    EXPECT_EQ(CurrentId(*set), 3);
    // Changing the option applies to the current filter text at once: ids 2, 3 and 5 now match,
    // and the calls below walk them backwards.
    set->SetFilterOptions(TFilterOption::foCaseInsensitive);
    EXPECT_TRUE(set->FindLast());
    EXPECT_EQ(CurrentId(*set), 5);
    EXPECT_TRUE(set->FindPrior());
    EXPECT_EQ(CurrentId(*set), 3);
    EXPECT_TRUE(set->FindPrior());
    EXPECT_EQ(CurrentId(*set), 2);
    EXPECT_FALSE(set->FindPrior());

    set->SetFiltered(true);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(CurrentId(*set), 2);
    set->SetFilterOptions({});
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{3}));
    // No visible row: both ends, no current row.
    set->SetFilter(QStringLiteral("C_ID > 10"));
    EXPECT_TRUE(set->Bof() && set->Eof());
    EXPECT_TRUE(set->IsEmpty());
    // An empty text lets each row through although Filtered is still on.
    set->SetFilter(QString());
    EXPECT_EQ(set->RecordCount(), 5);
}

TEST(DataSetEvents, ScrollHandlersMayReplaceThemselvesWhileTheyRun)
{
    auto set = MakeNumberedSet(3);
    std::vector<QString> calls;
    // Each handler, while it runs, installs the next one in both places and
    // then still reads its own captured text.
    std::function<TDataSetNotifyEvent(QString)> make = [&](QString AName) -> TDataSetNotifyEvent {
        // AName is copied into the handler, while make and calls are taken by reference and must
        // outlive the handlers.
        return [&, AName](TDataSet* ADataSet) {
            const QString next = AName + QStringLiteral("+");
            ADataSet->SetAfterScroll(make(next));
            ADataSet->SetBeforeScroll(make(next));
            // Overwrites the AfterScroll handler set two lines above, so after "a" the slots hold
            // "a+!" for AfterScroll and "a+" for BeforeScroll.
            ADataSet->SetAfterScroll(make(next + QStringLiteral("!")));
            // By now the running handler's own slot has been replaced, so reading AName works only
            // if the set keeps the running function alive.
            calls.push_back(AName);
        };
    };
    set->SetAfterScroll(make(QStringLiteral("a")));
    set->Next();
    set->Next();
    set->SetAfterScroll(nullptr);
    set->SetBeforeScroll(nullptr);
    set->Next();
    // The first Next runs "a". The second runs "a+" before the scroll, which installs "a++!" for
    // after it. That one is called, not "a+!", so the set must look up AfterScroll after
    // BeforeScroll has run. The third Next finds both slots empty.
    const std::vector<QString> expected{QStringLiteral("a"), QStringLiteral("a+"), QStringLiteral("a++!")};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(set->AfterScroll());
    EXPECT_FALSE(set->BeforeScroll());
}
