/*
 * Checks how lists of notes and contacts choose, order, locate, filter and step through their
 * records, and how they follow changes made while they are open. Tests make folders and records
 * through the fixture's helpers, open a list with TInfoViewDataSet::Create and compare titles or
 * keys with what should be shown. The two sample notes already in the file count in lists of all
 * notes, so expected sizes are the test's own notes plus two. Where a test is about a list keeping
 * up, the list is opened before the change and never reopened.
 */
#include "Contact.h"
#include "Note.h"
#include "Task.h"
#include "ViewsTestSupport.h"

#include <QSet>

namespace {

// The helpers differ only in the scope they pass to Create: the whole kind, one folder, or the
// recycle bin. Each call opens a separate list, so a test can hold several at once.
class InfoViewDataSetTest : public TViewsFileTest {
protected:
    // NullID names no folder; the true after it asks for records of all folders, binned ones left
    // out.
    static TInfoViewDataSetPtr AllNotes(const QString& ASort = QStringLiteral("C_Title"))
    {
        return TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, true, false, ASort, false, {});
    }
    // The folder alone sets the scope here, so both flags after it are false. Sub-folders count
    // only if the caller asks for them, and their ids may be left empty.
    static TInfoViewDataSetPtr NotesOf(int32_t AFolderID, bool ASubFolders = false,
                                       const TIntegerDynArray& ASubFolderIDs = {})
    {
        return TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), AFolderID, false, false, QStringLiteral("C_Title"),
                                        ASubFolders, ASubFolderIDs);
    }
    static TInfoViewDataSetPtr RecycleBin()
    {
        return TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, false, true, QStringLiteral("C_Title"),
                                        false, {});
    }
    // A set drops the order and any repeats, so comparisons made through it are about membership
    // only.
    static QSet<QString> NameSet(TInfoViewDataSet& ADataSet)
    {
        const QStringList names = Names(ADataSet);
        return QSet<QString>(names.begin(), names.end());
    }
};

} // namespace

TEST_F(InfoViewDataSetTest, EachScopeListsItsRecords)
{
    const int32_t group = NewFolder(QStringLiteral("Group"));
    const int32_t sub = NewFolder(QStringLiteral("Sub"), group);
    NewNote(QStringLiteral("in group"), {group});
    NewNote(QStringLiteral("in sub"), {sub});
    NewNote(QStringLiteral("in default"));
    // The note is filed in the group before it is binned, so the group's list has to leave it out
    // although its folder matches.
    DeleteRecord(TNote::InfoClass(), NewNote(QStringLiteral("binned"), {group}));
    const QSet<QString> notDeleted = {QStringLiteral("in group"), QStringLiteral("in sub"),
                                      QStringLiteral("in default"), QStringLiteral("Sample Note 1"),
                                      QStringLiteral("Sample Note 2")};

    // Open is a function so that each list is created inside the loop, after all the records
    // exist. The condition case matches "in" followed by a space: "in sub" qualifies, "binned" and
    // the sample notes do not.
    const struct {
        const char* Name;
        std::function<TInfoViewDataSetPtr()> Open;
        QSet<QString> Expected;
        bool ReadOnly;
    } cases[] = {
        {"a group", [&] { return NotesOf(group); }, {QStringLiteral("in group")}, false},
        {"a group with its sub-groups",
         [&] { return NotesOf(group, true, {sub}); },
         {QStringLiteral("in group"), QStringLiteral("in sub")},
         false},
        {"the default group with sub-groups",
         [&] {
             // With both other folders given as sub-groups, the default group covers every folder
             // used here, hence the same set as for all records.
             return NotesOf(DefaultNoteFolder(), true, {group, sub});
         },
         notDeleted, false},
        {"all records", [&] { return AllNotes(); }, notDeleted, false},
        {"the recycle bin", [&] { return RecycleBin(); }, {QStringLiteral("binned")}, true},
        {"a condition",
         [&] { return TInfoViewDataSet::Create(QStringLiteral("C_Title LIKE 'in %'"), TNote::InfoClass(), QString()); },
         {QStringLiteral("in group"), QStringLiteral("in sub"), QStringLiteral("in default")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoViewDataSetPtr list = c.Open();
        EXPECT_EQ(NameSet(*list), c.Expected);
        EXPECT_EQ(list->AlwaysReadOnly(), c.ReadOnly);
    }
}

TEST_F(InfoViewDataSetTest, RecordsFiledInASubGroupMadeWhileShownAppear)
{
    const int32_t group = NewFolder(QStringLiteral("Group"));
    const int32_t other = NewFolder(QStringLiteral("Elsewhere"));
    // The list starts with no sub-folder ids, so the folders made below can only get in by the
    // open list taking them up itself.
    TInfoViewDataSetPtr list = NotesOf(group, true, {});
    const int32_t sub = NewFolder(QStringLiteral("New sub"), group);
    // Two levels down: its parent is itself a folder the list has only just learned of, so the new
    // ids must be followed further than direct children of the group.
    const int32_t subSub = NewFolder(QStringLiteral("Below it"), sub);
    ASSERT_NE(list->SubFolderIDs(), nullptr);
    EXPECT_GE(list->SubFolderIDs()->IndexOf(sub), 0);
    EXPECT_GE(list->SubFolderIDs()->IndexOf(subSub), 0);

    NewNote(QStringLiteral("filed in the new sub"), {sub});
    NewNote(QStringLiteral("filed deeper"), {subSub});
    NewNote(QStringLiteral("filed elsewhere"), {other});
    // The order is by title, so "filed deeper" comes before "filed in the new sub", though it was
    // saved later.
    EXPECT_EQ(Names(*list), (QStringList{QStringLiteral("filed deeper"), QStringLiteral("filed in the new sub")}));
}

TEST_F(InfoViewDataSetTest, TheRecycleBinTakesMovedRecordsAndRestoringTakesThemOut)
{
    const int32_t group = NewFolder(QStringLiteral("Group"));
    const int32_t key = NewNote(QStringLiteral("to bin"), {group});
    // All three lists are open before the first deletion, so each has to follow the moves by
    // itself.
    TInfoViewDataSetPtr all = AllNotes();
    TInfoViewDataSetPtr inGroup = NotesOf(group);
    TInfoViewDataSetPtr bin = RecycleBin();
    ASSERT_TRUE(all->FindKey(key));
    ASSERT_TRUE(inGroup->FindKey(key));

    DeleteRecord(TNote::InfoClass(), key);
    EXPECT_FALSE(all->FindKey(key));
    EXPECT_FALSE(inGroup->FindKey(key));
    EXPECT_EQ(Names(*bin), QStringList{QStringLiteral("to bin")});

    // The note turns up in the group's list again, so its folder assignment outlasts the stay in
    // the bin.
    RestoreRecord(TNote::InfoClass(), key);
    EXPECT_TRUE(Names(*bin).isEmpty());
    EXPECT_TRUE(all->FindKey(key));
    EXPECT_TRUE(inGroup->FindKey(key));

    // removed for good from the bin: gone from the bin, nowhere else
    DeleteRecord(TNote::InfoClass(), key);
    ASSERT_TRUE(bin->FindKey(key));
    // The same call as before, but on a record already in the bin: this second deletion is the one
    // that removes it for good.
    DeleteRecord(TNote::InfoClass(), key);
    EXPECT_FALSE(bin->FindKey(key));
    EXPECT_FALSE(all->FindKey(key));
}

TEST_F(InfoViewDataSetTest, LocatingTheSameTextStepsThroughTheMatchesAndWraps)
{
    NewNote(QStringLiteral("Apple one"));
    NewNote(QStringLiteral("apple two"));
    NewNote(QStringLiteral("Banana"));
    TInfoViewDataSetPtr list = AllNotes();
    // The search ignores case, and "APP" followed by "app" still steps on. From "Apple one" it
    // goes to "apple two", and the next repeat finds no further match and wraps to "Apple one".
    list->LocateOrFilter(TLocateOrFilterType::loftLocate, QStringLiteral("APP"));
    EXPECT_EQ(CurrentName(*list), QStringLiteral("Apple one"));
    list->LocateOrFilter(TLocateOrFilterType::loftLocate, QStringLiteral("app"));
    EXPECT_EQ(CurrentName(*list), QStringLiteral("apple two"));
    list->LocateOrFilter(TLocateOrFilterType::loftLocate, QStringLiteral("app"));
    EXPECT_EQ(CurrentName(*list), QStringLiteral("Apple one"));
    EXPECT_EQ(Names(*list).size(), 5) << "locating filters nothing";

    // with a base filter every repeat lands on the first match
    list->SetBaseFilter(QStringLiteral("C_Title <> 'Banana'"));
    // Without the base filter the first repeat would step on to "apple two". The base filter is
    // not reported by Filter(), which stays empty, but it does hide "Banana": four of the five
    // rows remain.
    for (int i = 0; i < 3; ++i) {
        list->LocateOrFilter(TLocateOrFilterType::loftLocate, QStringLiteral("app"));
        EXPECT_EQ(CurrentName(*list), QStringLiteral("Apple one")) << i;
        EXPECT_EQ(list->Filter(), QString());
        EXPECT_EQ(Names(*list).size(), 4);
    }
}

TEST_F(InfoViewDataSetTest, FilteringShowsTheMatchesAndCancellingShowsAllAndTells)
{
    NewNote(QStringLiteral("Apple one"));
    NewNote(QStringLiteral("Banana"));
    TInfoViewDataSetPtr list = AllNotes();
    // The counter has to be attached before the first filter is set, as it counts the list's
    // notifications from here on.
    TChangeCounter changes(*list);
    list->LocateOrFilter(TLocateOrFilterType::loftFilter, QStringLiteral("ban"));
    EXPECT_EQ(Names(*list), QStringList{QStringLiteral("Banana")});
    EXPECT_GT(changes.Count, 0);
    list->LocateOrFilter(TLocateOrFilterType::loftFilter, QStringLiteral("zz"));
    EXPECT_TRUE(Names(*list).isEmpty());

    // Noted after the filter that matches nothing, so that the comparison below measures only the
    // notification for showing all rows again.
    const int before = changes.Count;
    list->LocateOrFilter(TLocateOrFilterType::loftFilter, QString());
    EXPECT_EQ(Names(*list).size(), 4);
    EXPECT_GT(changes.Count, before);
}

TEST_F(InfoViewDataSetTest, WildcardsEscapesAndQuotesLocateLiterally)
{
    // Each special name has a near twin that a careless pattern would confuse with it: as
    // wildcards, "50%" would also take "50x off" and "a_" would also take "axb". The quote would
    // end an SQL string early if it were not escaped.
    const QStringList names = {QStringLiteral("50% off"), QStringLiteral("50x off"), QStringLiteral("a_b"),
                               QStringLiteral("axb"),     QStringLiteral("c\\d"),    QStringLiteral("cd"),
                               QStringLiteral("O'Brien"), QStringLiteral("OBrien")};
    for (const QString& name : names)
        NewNote(name);
    TInfoViewDataSetPtr list = AllNotes();
    const struct {
        QString Text;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("50%"), {QStringLiteral("50% off")}},
        {QStringLiteral("a_"), {QStringLiteral("a_b")}},
        {QStringLiteral("c\\"), {QStringLiteral("c\\d")}},
        {QStringLiteral("o'b"), {QStringLiteral("O'Brien")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Nothing is cancelled between the cases, so each text must replace the one before. Were
        // they combined, "a_" would search only among the rows left by "50%" and find none.
        list->LocateOrFilter(TLocateOrFilterType::loftFilter, c.Text);
        EXPECT_EQ(Names(*list), c.Expected);
    }
    list->CancelLocateOrFilter();
    EXPECT_EQ(Names(*list).size(), names.size() + 2);
}

TEST_F(InfoViewDataSetTest, ContactsAreFoundByFirstAndLastNameAndAbbreviation)
{
    TDomainObjectPtr<TContact> contact = TContact::Create(NullID, false);
    contact->EnsureEditMode();
    contact->SetFirstName(QStringLiteral("Zelda"));
    contact->SetLastName(QStringLiteral("Quark"));
    contact->Save();
    contact->EnsureEditMode();
    // Two abbreviations, each after its own semicolon. Both "xyz" and "wv" match at the start of
    // one, whichever place it has in the field.
    contact->SetFullNameAbbr(QStringLiteral(";XYZ;WVU"));
    contact->Save();
    TInfoViewDataSetPtr list =
        TInfoViewDataSet::Create(nullptr, TContact::InfoClass(), NullID, true, false, QString(), false, {});
    // Read back from the saved record, so the test does not depend on how the full name is put
    // together; its first three characters also serve as a search text.
    const QString full = contact->FieldByName(QStringLiteral("C_FullName")).AsString();
    const QStringList texts = {QStringLiteral("zel"), QStringLiteral("QUA"), QStringLiteral("wv"),
                               QStringLiteral("xyz"), full.left(3)};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        list->LocateOrFilter(TLocateOrFilterType::loftFilter, text);
        EXPECT_EQ(Names(*list), QStringList{full});
    }
    // "yz" does occur inside "XYZ", but not at its start, so the contact must not be found.
    list->LocateOrFilter(TLocateOrFilterType::loftFilter, QStringLiteral("yz"));
    EXPECT_TRUE(Names(*list).isEmpty()) << "an abbreviation matches by its start";
}

TEST_F(InfoViewDataSetTest, SortingToTheSameTextTellsNobody)
{
    NewNote(QStringLiteral("b"));
    NewNote(QStringLiteral("a"));
    TInfoViewDataSetPtr list = AllNotes(QStringLiteral("C_Title"));
    TChangeCounter changes(*list);
    // This is the order the list was opened with, so no notification may follow; a real change of
    // order below gives exactly one.
    list->SetSort(QStringLiteral("C_Title"));
    EXPECT_EQ(changes.Count, 0);
    EXPECT_EQ(Names(*list).first(), QStringLiteral("a"));
    list->SetSort(QStringLiteral("C_Title DESC"));
    EXPECT_EQ(changes.Count, 1);
    // Sorting ignores case: by character code the capital S would come before both small letters,
    // and "b" and "a" would lead this descending list.
    EXPECT_EQ(Names(*list), (QStringList{QStringLiteral("Sample Note 2"), QStringLiteral("Sample Note 1"),
                                         QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(InfoViewDataSetTest, NavigatingFromARecordNotInTheList)
{
    const int32_t group = NewFolder(QStringLiteral("Group"));
    const int32_t a = NewNote(QStringLiteral("a"), {group});
    const int32_t m = NewNote(QStringLiteral("m"), {group});
    const int32_t z = NewNote(QStringLiteral("z"), {group});
    const int32_t outside = NewNote(QStringLiteral("outside"));
    TInfoViewDataSetPtr list = NotesOf(group);
    ASSERT_EQ(Names(*list), (QStringList{QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("z")}));
    IInfoRecordNavigator& nav = *list;
    EXPECT_EQ(nav.GetInfoTypeID(), 5);
    // A record outside the list can step both ways: next enters at the first row, prior at the
    // last.
    EXPECT_TRUE(nav.CanViewNextRecord(outside));
    EXPECT_TRUE(nav.CanViewPriorRecord(outside));
    EXPECT_EQ(nav.ViewNextRecord(outside), a);
    EXPECT_EQ(nav.ViewPriorRecord(outside), z);

    EXPECT_FALSE(nav.CanViewFirstRecord(a));
    EXPECT_FALSE(nav.CanViewPriorRecord(a));
    EXPECT_TRUE(nav.CanViewNextRecord(a));
    EXPECT_FALSE(nav.CanViewNextRecord(z));
    EXPECT_FALSE(nav.CanViewLastRecord(z));
    GoTo(*list, a);
    EXPECT_EQ(CurrentName(*list), QStringLiteral("a")) << "the questions leave the cursor";
    // The step starts from the key passed in, moves the list's cursor to the row found and returns
    // that row's key.
    EXPECT_EQ(nav.ViewNextRecord(a), m);
    EXPECT_EQ(CurrentName(*list), QStringLiteral("m"));
    EXPECT_EQ(nav.ViewLastRecord(a), z);
}

TEST_F(InfoViewDataSetTest, RemovingRowsSavesOrDropsTheRowInEdit)
{
    const struct {
        const char* Name;
        bool RemoveTheEditedRow;
    } cases[] = {{"another row goes", false}, {"the edited row goes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case name goes into the titles so that the notes of the second pass differ from
        // those the first pass left in the file.
        const int32_t edited = NewNote(QStringLiteral("edited ") + QLatin1String(c.Name));
        const int32_t other = NewNote(QStringLiteral("other ") + QLatin1String(c.Name));
        TInfoViewDataSetPtr list = AllNotes();
        GoTo(*list, edited);
        list->Edit();
        list->DataSet()->FieldByName(QStringLiteral("C_Title")).SetAsString(QStringLiteral("changed"));

        // Only the list drops the row; the record itself stays in the table, which is why its
        // stored title can be read below in both cases. Removing another row first saves the
        // pending edit, removing the edited row discards it, and either way the list is back in
        // browse state.
        list->RemoveOtherUserDeletedRecord(c.RemoveTheEditedRow ? edited : other);
        EXPECT_EQ(list->DataSet()->State(), TDataSetState::dsBrowse);
        // Read from the table and not through the list, to tell a saved title from one that is
        // merely shown.
        const QString stored =
            Scalar(QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = %1").arg(edited)).toString();
        if (c.RemoveTheEditedRow) {
            EXPECT_FALSE(list->FindKey(edited));
            EXPECT_TRUE(list->FindKey(other));
            EXPECT_EQ(stored, QStringLiteral("edited ") + QLatin1String(c.Name)) << "the gone record is not saved";
        } else {
            EXPECT_FALSE(list->FindKey(other));
            EXPECT_EQ(CurrentName(*list), QStringLiteral("changed")) << "the row keeps its edit";
            EXPECT_EQ(stored, QStringLiteral("changed")) << "saved the normal way";
        }
    }
}

TEST_F(InfoViewDataSetTest, TheRegistryAnswersTheBaseClassForUnregisteredKinds)
{
    EXPECT_EQ(TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass()), TInfoViewDataSet::ClassType());
    EXPECT_EQ(TInfoViewDataSet::GetInfoViewDataSetClass(TTask::InfoClass())->ClassName(),
              QStringLiteral("TTaskViewDataSet"));
    // Registering the base class explicitly gives the same answer as having no entry, so lookups
    // for notes are unchanged after this test.
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TNote::InfoClass(), TInfoViewDataSet::ClassType());
    EXPECT_EQ(TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass()), TInfoViewDataSet::ClassType());
}
