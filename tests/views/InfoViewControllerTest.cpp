/*
 * Drives the info view controller without real windows and checks what it asks for and what ends
 * up in the database. A fake helper supplies the selection, a recording opener takes the requests
 * for editors, and a fake UI answers questions and runs the busy work at once. The controller owns
 * its helper, while the opener and the UI are installed through static setters before a command
 * runs and stay shared with the fixture. After a command the tests read the recorded calls and
 * query the tables by SQL. One family of fixtures works on a single-user file, the other on a
 * shared file with a logged-in user.
 */
#include "EditInfoForm.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "InfoViewController.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "Task.h"
#include "UserRights.h"
#include "ViewsTestSupport.h"
#include "XoOpPrompts.h"

namespace {

// A control whose selection the test sets: record ids in selection order and
// whether the selection is just the focused record.
class TFakeControlHelper : public TNullInfoViewControllerHelper {
public:
    bool HasFocusedRecord() override { return !Selected.isEmpty(); }
    bool HasSelectedRecord() override { return !Selected.isEmpty(); }
    int GetSelectedRecordCount() override { return static_cast<int>(Selected.size()); }
    TIntegerDynArray GetSelectedRecordIDs() override { return Selected; }
    // ForDelete stands in for a control that deletes other ids than it has selected. Left empty,
    // the selection itself is deleted.
    TIntegerDynArray GetSelectedRecordIDsForDelete() override { return ForDelete.isEmpty() ? Selected : ForDelete; }
    // One selected id counts as the focused record. Tests that run a command on one id therefore
    // call GoTo first, so that the data set stands on the same record.
    bool SelectedFocusedRecordOnly() override { return Selected.size() == 1; }
    // The control always agrees to indent, so a no from the controller must come from one of its
    // own conditions, such as the user's rights.
    bool CanIndent() override { return true; }
    void Indent() override { ++Indents; }
    TIntegerDynArray Selected;
    TIntegerDynArray ForDelete;
    int Indents = 0;
};

// Records what the editors are asked to open.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // Writes a request down as one line, for example "edit TNote 12 77" for note 12 in folder 77.
    // A new record has no id yet, so its line holds the class and the folder.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (ARequest.New)
            Calls << QStringLiteral("new %1 %2").arg(ARequest.InfoClass->ClassName()).arg(ARequest.FolderID);
        else
            Calls << QStringLiteral("edit %1 %2 %3")
                         .arg(ARequest.InfoClass->ClassName())
                         .arg(ARequest.InfoID)
                         .arg(ARequest.FolderID);
    }
    QStringList Calls;
};

// Answers the controller's questions and records them and the busy window.
class TFakeControllerUI : public IInfoViewControllerUI {
public:
    // Keeps the question together with its default button, as in "... [Yes]", so a test can check
    // both with one comparison.
    bool AskYesNo(const QString& AMessage, bool AYesDefault) override
    {
        Questions << QStringLiteral("%1 [%2]").arg(AMessage,
                                                   AYesDefault ? QStringLiteral("Yes") : QStringLiteral("No"));
        return Answer;
    }
    // The busy window is asked for through AShow, but the work runs either way and in the calling
    // thread. When RunBusy returns, the records are already changed.
    void RunBusy(bool AShow, const std::function<void(const TProgressProc&)>& AWork) override
    {
        BusyShown << AShow;
        // Thrown before AWork is called, so a failure made this way leaves the database untouched.
        // BusyShown has its entry by then.
        if (FailWork)
            throw EInvalidOperation(QStringLiteral("the work failed"));
        // Each report overwrites the one before, which leaves the final position and maximum for
        // the test to read.
        AWork([this](int APosition, int AMax) { LastProgress = {APosition, AMax}; });
    }
    void SetBusyCursor(bool ABusy) override { Cursor << ABusy; }
    bool Answer = true;
    bool FailWork = false;
    QStringList Questions;
    QList<bool> BusyShown;
    QList<bool> Cursor;
    std::pair<int, int> LastProgress{0, 0};
};

// Adds no behaviour. It exists so that the registry has a second type, which dynamic_cast can tell
// from the base.
class TMyController : public TInfoViewController {
public:
    using TInfoViewController::TInfoViewController;
};

// Installs a new opener and a new UI for each test. Their records start empty, and a test that
// removes the opener or changes the answer does not disturb the next one. The fixture keeps its
// own shared pointers to read them afterwards.
class InfoViewControllerTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        FOpener = std::make_shared<TRecordingOpener>();
        TEditInfoForms::SetOpener(FOpener);
        FUI = std::make_shared<TFakeControllerUI>();
        TInfoViewController::SetControllerUI(FUI);
    }
    // A list of notes from NullID, either the ordinary one or the recycle bin: the two flags in
    // the middle are always opposites.
    static TInfoViewDataSetPtr Notes(bool ARecycleBin = false)
    {
        return TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, !ARecycleBin, ARecycleBin, QString(),
                                        false, {});
    }
    static TFakeControlHelper* Attach(TInfoViewController& AController, const TIntegerDynArray& ASelected)
    {
        auto helper = std::make_unique<TFakeControlHelper>();
        helper->Selected = ASelected;
        // The plain pointer is taken before the move, which empties the unique_ptr. It stays valid
        // as long as the controller keeps this helper, so it must not be used after another
        // Attach.
        TFakeControlHelper* result = helper.get();
        AController.SetHelper(std::move(helper));
        return result;
    }
    // Returns the ids in the order the notes were made, with names numbered from 0 behind the
    // prefix.
    static TIntegerDynArray NewNotes(int ACount, const QString& APrefix)
    {
        TIntegerDynArray ids;
        for (int i = 0; i < ACount; ++i)
            ids << NewNote(APrefix + QString::number(i));
        return ids;
    }
    // Counts rows and not ids, so an id given twice counts once and a row erased from the table
    // does not count at all. The list must not be empty, since SQL allows no empty IN ().
    int NotesInBin(const TIntegerDynArray& AIDs)
    {
        QStringList keys;
        for (int32_t id : AIDs)
            keys << QString::number(id);
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Note WHERE C_DeletedFlag = 1 AND C_ID IN (%1)")
                          .arg(keys.join(QLatin1Char(','))))
            .toInt();
    }
    std::shared_ptr<TRecordingOpener> FOpener;
    std::shared_ptr<TFakeControllerUI> FUI;
};

} // namespace

TEST_F(InfoViewControllerTest, TheRegistryGivesTheKindsOwnControllerElseTheBase)
{
    // Has to come before the registration, to show that a kind without an entry falls back to the
    // base controller.
    EXPECT_EQ(TInfoViewController::GetInfoViewController(TNote::InfoClass()), QStringLiteral("TInfoViewController"));
    TInfoViewController::RegisterInfoViewController<TMyController>(QStringLiteral("TMyController"), TNote::InfoClass());
    EXPECT_EQ(TInfoViewController::GetInfoViewController(TNote::InfoClass()), QStringLiteral("TMyController"));
    EXPECT_EQ(TInfoViewController::GetInfoViewController(TTask::InfoClass()), QStringLiteral("TInfoViewController"));
    auto list = Notes();
    // The factory takes the same path as the name lookup: it must build the registered type and
    // hand it the given data set.
    auto controller = TInfoViewController::CreateInfoViewController(TNote::InfoClass(), list.get());
    EXPECT_NE(dynamic_cast<TMyController*>(controller.get()), nullptr);
    EXPECT_EQ(controller->InfoViewDataSet(), list.get());
}

// Editing needs a data set outside the recycle bin and a selection. Deleting needs a selection and
// no data set, and inserting needs neither. The limit of twenty applies to opening the forms, so
// with 21 selected CanEditInfo still says yes and CanOpenEditForms no.
TEST_F(InfoViewControllerTest, CanAnswersFollowTheDataSetTheSelectionAndTheRights)
{
    auto list = Notes();
    auto bin = Notes(true);
    const TIntegerDynArray twentyOne = NewNotes(21, QStringLiteral("can "));
    const struct {
        const char* Name;
        TInfoViewDataSet* DataSet;
        int Selected;
        bool Edit, OpenForms, Delete, Insert, Indent;
    } cases[] = {
        {"no data set", nullptr, 1, false, false, true, true, true},
        {"recycle bin", bin.get(), 1, false, false, true, true, true},
        {"none selected", list.get(), 0, false, false, false, true, true},
        {"one selected", list.get(), 1, true, true, true, true, true},
        {"twenty selected", list.get(), 20, true, true, true, true, true},
        {"twenty-one selected", list.get(), 21, true, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoViewController controller(c.DataSet);
        // One set of 21 notes serves all cases: mid takes the first ones, and none at all for a
        // count of 0.
        Attach(controller, twentyOne.mid(0, c.Selected));
        EXPECT_EQ(controller.CanEditInfo(), c.Edit);
        EXPECT_EQ(controller.CanOpenEditForms(), c.OpenForms);
        EXPECT_EQ(controller.CanDeleteInfo(), c.Delete);
        EXPECT_EQ(controller.CanInsertInfo(), c.Insert);
        EXPECT_EQ(controller.CanIndent(), c.Indent);
    }
}

// No helper is attached here. The questions must answer no instead of reaching for a control, and
// the four moves must return without touching the list.
TEST_F(InfoViewControllerTest, WithoutAControlNothingAppliesAndMovesDoNothing)
{
    auto list = Notes();
    TInfoViewController controller(list.get());
    EXPECT_FALSE(controller.CanEditInfo());
    EXPECT_FALSE(controller.CanOpenEditForms());
    EXPECT_FALSE(controller.CanDeleteInfo());
    EXPECT_FALSE(controller.CanInsertChildInfo());
    EXPECT_FALSE(controller.CanInsertSameLevelInfo());
    EXPECT_FALSE(controller.CanIndent());
    EXPECT_FALSE(controller.CanOutdent());
    EXPECT_FALSE(controller.CanMoveUp());
    EXPECT_FALSE(controller.CanMoveDown());
    // The joined names catch a changed order as well as a lost or renamed record.
    const QString before = Names(*list).join(QLatin1Char('|'));
    controller.Indent();
    controller.Outdent();
    controller.MoveUp();
    controller.MoveDown();
    EXPECT_EQ(Names(*list).join(QLatin1Char('|')), before);
}

TEST_F(InfoViewControllerTest, EditingOpensOneEditorPerSelectedRecordUpToTwenty)
{
    const TIntegerDynArray ids = NewNotes(25, QStringLiteral("edit "));
    auto list = Notes();
    TInfoViewController controller(list.get());
    TIntegerDynArray selected = ids;
    // Reversing makes the selection differ from the order in which the notes were made. The
    // editors must follow the selection, so of the 25 notes the ones from ids[24] down to ids[5]
    // are opened and the last five are left out.
    std::reverse(selected.begin(), selected.end());
    Attach(controller, selected);
    // 77 is a folder id that the controller just passes on. It has to turn up unchanged in all
    // twenty requests.
    controller.EditInfo(77);
    ASSERT_EQ(FOpener->Calls.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FOpener->Calls[i], QStringLiteral("edit TNote %1 77").arg(selected[i]));

    // The focused record alone opens the focused record.
    FOpener->Calls.clear();
    GoTo(*list, ids[3]);
    Attach(controller, {ids[3]});
    controller.EditInfo(NullID);
    EXPECT_EQ(FOpener->Calls, QStringList({QStringLiteral("edit TNote %1 %2").arg(ids[3]).arg(NullID)}));

    FOpener->Calls.clear();
    // A new record does not depend on the selection: the note still selected here leaves no trace
    // in the request.
    controller.InsertInfo();
    EXPECT_EQ(FOpener->Calls, QStringList({QStringLiteral("new TNote %1").arg(NullID)}));
}

// The controller saves a pending edit before it opens an editor. When that save raises, the error
// must reach the caller and the opener must not be asked.
TEST_F(InfoViewControllerTest, APendingRowThatCannotBeSavedOpensNoEditor)
{
    const int32_t id = NewRecord(TPassword::InfoClass(), QStringLiteral("pending"));
    auto list = TInfoViewDataSet::Create(nullptr, TPassword::InfoClass(), NullID, true, false, QString(), false, {});
    GoTo(*list, id);
    // The cast holds because the list was created for TPassword. The object is the list's current
    // record, which is why GoTo comes first.
    auto* record = static_cast<TPasswordObject*>(list->InfoObject());
    const QStringList secrets = record->GetPasswordFieldNames();
    ASSERT_FALSE(secrets.isEmpty());
    record->EnsureEditMode();
    // 20000 characters are more than the field can store, which makes the save fail. Edit mode has
    // to be on before the value can be set.
    record->FieldByName(secrets.first()).SetAsString(QString(20000, QLatin1Char('x')));
    TInfoViewController controller(list.get());
    Attach(controller, {id});
    EXPECT_ANY_THROW(controller.EditInfo(NullID));
    EXPECT_TRUE(FOpener->Calls.isEmpty());
}

TEST_F(InfoViewControllerTest, WithoutAnInstalledEditorOpeningRaisesAndTheRegistryIsEmpty)
{
    // Removes the opener that SetUp installed, so even a correct request has nowhere to go.
    TEditInfoForms::SetOpener(nullptr);
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForEdit(TNote::InfoClass(), 1)), EInvalidOperation);
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForNew(TNote::InfoClass())), EInvalidOperation);
    // The request is checked before the opener is looked for: without a class the argument error
    // comes, although the opener is missing too.
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForEdit(nullptr, 1)), EArgumentException);
    EXPECT_TRUE(TEditInfoFormRegistry::Sole()->Forms().isEmpty());
    // With no form open nobody can object, so the query whether all may close says yes.
    EXPECT_TRUE(TEditInfoFormRegistry::Sole()->CloseAllQuery());
}

TEST_F(InfoViewControllerTest, DeletingInTheRecycleBinAsksWithYesFirstEvenWithTheOptionOff)
{
    const int32_t id = NewNote(QStringLiteral("binned"));
    DeleteRecord(TNote::InfoClass(), id);
    // Switches off the question for a single record, which has its own option next to the one for
    // several. In the recycle bin it has to be asked all the same.
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecord, false);
    auto bin = Notes(true);
    TInfoViewController controller(bin.get());
    GoTo(*bin, id);
    Attach(controller, {id});
    FUI->Answer = false;
    controller.DeleteInfo();
    EXPECT_EQ(FUI->Questions, QStringList({QStringLiteral("Are you sure you want to delete 'binned'? [Yes]")}));
    // After the no the row must still exist. The count leaves the deleted flag out of account,
    // since the note is in the bin already.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Note WHERE C_ID = %1").arg(id)).toInt(), 1);

    // Outside the bin the option decides: off, the record goes unasked.
    FUI->Questions.clear();
    // The UI would still answer no here. The note can thus reach the bin only if the controller
    // really does not ask.
    const int32_t other = NewNote(QStringLiteral("unasked"));
    auto list = Notes();
    TInfoViewController listController(list.get());
    GoTo(*list, other);
    Attach(listController, {other});
    listController.DeleteInfo();
    EXPECT_TRUE(FUI->Questions.isEmpty());
    EXPECT_EQ(NotesInBin({other}), 1);
}

TEST_F(InfoViewControllerTest, DeletingSeveralShowsTheBusyWindowAboveTwentyIDs)
{
    // This is the option for several records. It is off so that the lists of questions and busy
    // calls hold nothing but the delete itself.
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecords, false);
    for (int count : {20, 21}) {
        SCOPED_TRACE(count);
        const TIntegerDynArray ids = NewNotes(count, QStringLiteral("many %1 ").arg(count));
        auto list = Notes();
        TInfoViewController controller(list.get());
        Attach(controller, ids);
        // The UI object lives through both rounds, so the records of the round with 20 must go
        // before the one with 21 is checked.
        FUI->BusyShown.clear();
        FUI->Cursor.clear();
        controller.DeleteInfo();
        // RunBusy is called once in both rounds and told whether to show: false for 20 ids, true
        // for 21.
        EXPECT_EQ(FUI->BusyShown, QList<bool>({count > 20}));
        // The cursor is set busy once and set back once, and the last progress report reaches the
        // full count.
        EXPECT_EQ(FUI->Cursor, QList<bool>({true, false}));
        EXPECT_EQ(FUI->LastProgress, std::make_pair(count, count));
        EXPECT_EQ(NotesInBin(ids), count);
    }
}

// The exception has to pass through to the caller, but the state set for the duration of the
// delete must be undone on the way: the cursor is reset and the data set's controls are enabled
// again.
TEST_F(InfoViewControllerTest, AFailedDeleteLeavesTheControlsEnabledAndTheCursorNormal)
{
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecords, false);
    const TIntegerDynArray ids = NewNotes(2, QStringLiteral("failing "));
    auto list = Notes();
    TInfoViewController controller(list.get());
    Attach(controller, ids);
    FUI->FailWork = true;
    EXPECT_THROW(controller.DeleteInfo(), EInvalidOperation);
    EXPECT_EQ(FUI->Cursor, QList<bool>({true, false}));
    EXPECT_FALSE(list->DataSet()->ControlsDisabled());
    // The fake fails before the work starts, so neither note may have gone to the bin.
    EXPECT_EQ(NotesInBin(ids), 0);
}

TEST_F(InfoViewControllerTest, ThePendingEditIsSavedQuietlyAndTheDeleteGoesOn)
{
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecords, false);
    const TIntegerDynArray ids = NewNotes(2, QStringLiteral("pending "));
    auto list = Notes();
    GoTo(*list, ids[0]);
    // Leaves the first note with an unsaved new name. It is also one of the two to be deleted, so
    // the open edit must not stop the delete or keep this note out of it.
    list->InfoObject()->EnsureEditMode();
    list->InfoObject()->SetName(QStringLiteral("renamed"));
    TInfoViewController controller(list.get());
    Attach(controller, ids);
    controller.DeleteInfo();
    EXPECT_EQ(NotesInBin(ids), 2);
}

// An id is dropped when one of its ancestors is in the list as well, since the ancestor covers it.
// The remaining ids keep their order.
TEST_F(InfoViewControllerTest, TheDeleteReductionKeepsTopMostIDsAndEndsOnAParentCycle)
{
    const int32_t parent = NewRecord(TTask::InfoClass(), QStringLiteral("parent"));
    const int32_t child = NewRecord(TTask::InfoClass(), QStringLiteral("child"), {}, parent);
    const int32_t grandchild = NewRecord(TTask::InfoClass(), QStringLiteral("grandchild"), {}, child);
    const int32_t alone = NewRecord(TTask::InfoClass(), QStringLiteral("alone"));
    // The ancestors are followed through the table and not just within the list: grandchild is
    // dropped because of parent, although child, the link between them, is not selected.
    EXPECT_EQ(TInfoViewController::ReduceIDsForDelete(TTask::InfoClass(), {grandchild, alone, parent}),
              TIntegerDynArray({alone, parent}));
    EXPECT_EQ(TInfoViewController::ReduceIDsForDelete(TTask::InfoClass(), {child, grandchild}),
              TIntegerDynArray({child}));
    // A kind without parent column keeps the list.
    EXPECT_EQ(TInfoViewController::ReduceIDsForDelete(TNote::InfoClass(), {3, 2, 1}), TIntegerDynArray({3, 2, 1}));

    // A cycle made behind the program's back ends the walk.
    Exec({QStringLiteral("UPDATE T_Task SET C_ParentID = %1 WHERE C_ID = %2").arg(grandchild).arg(parent)});
    // The walk now goes from parent to grandchild, child and back to parent. It must stop there,
    // and meeting itself must not count as a selected ancestor, or parent would be lost from the
    // list.
    const TIntegerDynArray cycle = TInfoViewController::ReduceIDsForDelete(TTask::InfoClass(), {parent, alone});
    EXPECT_EQ(cycle, TIntegerDynArray({parent, alone}));

    // The busy window shows above fifty ids.
    for (int count : {50, 51}) {
        FUI->BusyShown.clear();
        TIntegerDynArray ids;
        // The same id repeated will do, because the limit goes by the length of the list and not
        // by the number of different records.
        for (int i = 0; i < count; ++i)
            ids << alone;
        TInfoViewController::ReduceIDsForDelete(TTask::InfoClass(), ids);
        EXPECT_EQ(FUI->BusyShown, QList<bool>({count > 50})) << count;
    }
}

namespace {

// A task tree:  a;  b (b1, b2);  c (c1, c2, c3);  d (d1).
enum TTreeTask { a, b, b1, b2, c, c1, c2, c3, d, d1, none };
// Indexed by TTreeTask, so the names must stand in the order of the enumerators. none comes last
// there and has no name here.
const char* const TreeNames[] = {"a", "b", "b1", "b2", "c", "c1", "c2", "c3", "d", "d1"};

// Builds the task tree in the database and reads it back as one line of text, so a move can be
// checked for order and parent in one comparison.
class InfoViewControllerMoveTest : public InfoViewControllerTest {
protected:
    void MakeTree()
    {
        // One parent for each task, in the order of TTreeTask. A parent must come before its
        // children, because its new id is read from FIDs while the loop is still filling it: b1 at
        // index 2 takes FIDs[1], the id of b.
        const TTreeTask parents[] = {none, none, b, b, none, c, c, c, none, d};
        FIDs.clear();
        for (int i = 0; i <= d1; ++i)
            FIDs << NewRecord(TTask::InfoClass(), QLatin1String(TreeNames[i]), {},
                              parents[i] == none ? NullID : FIDs[parents[i]]);
    }
    // Translates a task into its id in the current tree, and none into NullID, which tells the
    // move that there is no such neighbour.
    int32_t ID(TTreeTask ATask) const { return ATask == none ? NullID : FIDs[ATask]; }
    // The tasks in manual order (one order for the whole kind: a record moves
    // alone, its children keep their places), each as name/parent name.
    QString Tree()
    {
        QStringList keys;
        for (int32_t id : FIDs)
            keys << QString::number(id);
        // Gives one text of the form "12/ 15/12", sorted by C_Order. The ids are limited to the
        // current tree because the trees of earlier cases stay in the table.
        const QString rows =
            Scalar(QStringLiteral("SELECT LIST(r, ' ') FROM (SELECT C_ID || '/' || COALESCE(C_ParentID, '') AS r "
                                  "FROM T_Task WHERE C_ID IN (%1) ORDER BY C_Order)")
                       .arg(keys.join(QLatin1Char(','))))
                .toString();
        QStringList result;
        for (const QString& row : rows.split(QLatin1Char(' '))) {
            const QStringList parts = row.split(QLatin1Char('/'));
            // Turns an id back into its name by its place in FIDs, so "15/12" may become "b1/b". A
            // top-level task has an empty key and ends in a bare slash. A parent must belong to
            // the tree, or there is no name for it.
            auto name = [&](const QString& AKey) {
                return AKey.isEmpty() ? QString() : QLatin1String(TreeNames[FIDs.indexOf(AKey.toInt())]);
            };
            result << name(parts.value(0)) + QLatin1Char('/') + name(parts.value(1));
        }
        return result.join(QLatin1Char(' '));
    }
    TIntegerDynArray FIDs;
};

} // namespace

// Moving up or down swaps a task with its sibling in the order. Indenting puts it under the
// previous sibling, behind that sibling's last child. Outdenting puts it before the parent's next
// sibling. In a sorted list, indenting and outdenting change the parent and leave the order alone:
// c1 outdented stays before c2, while unsorted it goes behind c3.
TEST_F(InfoViewControllerMoveTest, TreeMovesRewriteTheManualOrderAndTheParent)
{
    const struct {
        const char* Name;
        // node, previous and next sibling, parent, grandparent, parent's next
        // sibling, previous sibling's last child
        TTreeTask Node[7];
        TInfoTreeMove Move;
        // Says whether the view is sorted, in which case the manual order is not what the user
        // sees.
        bool Sorted;
        const char* Expected;
    } cases[] = {
        {"up",
         {c, b, d, none, none, none, b2},
         TInfoTreeMove::tmMoveUp,
         false,
         "a/ c/ b/ b1/b b2/b c1/c c2/c c3/c d/ d1/d"},
        {"down",
         {b1, none, b2, b, none, c, none},
         TInfoTreeMove::tmMoveDown,
         false,
         "a/ b/ b2/b b1/b c/ c1/c c2/c c3/c d/ d1/d"},
        {"indent under a sibling with children",
         {c, b, d, none, none, none, b2},
         TInfoTreeMove::tmIndent,
         false,
         "a/ b/ b1/b b2/b c/b c1/c c2/c c3/c d/ d1/d"},
        {"indent under a sibling without",
         {b, a, c, none, none, none, none},
         TInfoTreeMove::tmIndent,
         false,
         "a/ b/a b1/b b2/b c/ c1/c c2/c c3/c d/ d1/d"},
        {"outdent the last child",
         {c3, c2, none, c, none, d, none},
         TInfoTreeMove::tmOutdent,
         false,
         "a/ b/ b1/b b2/b c/ c1/c c2/c c3/ d/ d1/d"},
        {"outdent another child",
         {c1, none, c2, c, none, d, none},
         TInfoTreeMove::tmOutdent,
         false,
         "a/ b/ b1/b b2/b c/ c2/c c3/c c1/ d/ d1/d"},
        {"outdent under the last parent",
         {d1, none, none, d, none, none, none},
         TInfoTreeMove::tmOutdent,
         false,
         "a/ b/ b1/b b2/b c/ c1/c c2/c c3/c d/ d1/"},
        {"sorted indent changes the parent only",
         {c, b, d, none, none, none, b2},
         TInfoTreeMove::tmIndent,
         true,
         "a/ b/ b1/b b2/b c/b c1/c c2/c c3/c d/ d1/d"},
        {"sorted outdent changes the parent only",
         {c1, none, c2, c, none, d, none},
         TInfoTreeMove::tmOutdent,
         true,
         "a/ b/ b1/b b2/b c/ c1/ c2/c c3/c d/ d1/d"},
        {"sorted up still moves",
         {c, b, d, none, none, none, b2},
         TInfoTreeMove::tmMoveUp,
         true,
         "a/ c/ b/ b1/b b2/b c1/c c2/c c3/c d/ d1/d"},
    };
    auto list = TInfoViewDataSet::Create(nullptr, TTask::InfoClass(), NullID, true, false, QString(), false, {});
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        MakeTree();
        // Stops the test if the starting order is wrong, since the expected texts are all derived
        // from this one.
        ASSERT_EQ(Tree(), QStringLiteral("a/ b/ b1/b b2/b c/ c1/c c2/c c3/c d/ d1/d"));
        TInfoTreeMoveNode node;
        // The move takes its neighbours from this node, so the positions in Node must match these
        // assignments. In "outdent another child", c1 has no previous sibling, c2 as next, c as
        // parent and d as the parent's next sibling.
        node.NodeID = ID(row.Node[0]);
        node.PrevSiblingID = ID(row.Node[1]);
        node.NextSiblingID = ID(row.Node[2]);
        node.ParentID = ID(row.Node[3]);
        node.GrandparentID = ID(row.Node[4]);
        node.ParentNextSiblingID = ID(row.Node[5]);
        node.PrevSiblingLastChildID = ID(row.Node[6]);
        node.Sorted = row.Sorted;
        TInfoViewController::ExecuteTreeMove(list.get(), node, row.Move);
        EXPECT_EQ(Tree(), QLatin1String(row.Expected));
    }
}

namespace {

// Makes a note through the record class, for the fixture that does not derive from TViewsFileTest.
// The record is created with NullID, so the key is read after Save. A file must be open and the
// user must be allowed to edit.
int32_t NewNoteOf(const QString& AName)
{
    TDomainObjectPtr<> object = TNote::InfoClass()->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    record->SetName(AName);
    record->Save();
    return record->Key();
}

// The same fakes on a shared file, with ALICE logged in. The units are registered before the login
// opens the file. TearDown goes the other way round: file, views, records.
class InfoViewControllerNetworkTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        LoginAs(QStringLiteral("ALICE"));
        FOpener = std::make_shared<TRecordingOpener>();
        TEditInfoForms::SetOpener(FOpener);
        FUI = std::make_shared<TFakeControllerUI>();
        TInfoViewController::SetControllerUI(FUI);
    }
    void TearDown() override
    {
        // A test may close the file itself to log in again, so it need not be open at this point.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    std::shared_ptr<TRecordingOpener> FOpener;
    std::shared_ptr<TFakeControllerUI> FUI;
};

} // namespace

TEST_F(InfoViewControllerNetworkTest, ARecordAnotherUserDeletedAbortsTheCommandAndNothingChanges)
{
    // The check for records deleted by others matters on a shared file, so the test makes sure it
    // really runs on one.
    ASSERT_TRUE(DBFile().NetworkMode());
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecords, false);
    const int32_t kept = NewNoteOf(QStringLiteral("kept"));
    const int32_t gone = NewNoteOf(QStringLiteral("gone"));
    auto list = TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, true, false, QString(), false, {});
    TInfoViewController controller(list.get());
    auto helper = std::make_unique<TFakeControlHelper>();
    helper->Selected = {kept, gone};
    controller.SetHelper(std::move(helper));
    // Deleted through the administrator's connection after the list and the selection exist, so
    // the controller still holds an id whose row is gone.
    AdminExec({QStringLiteral("DELETE FROM T_Note WHERE C_ID = %1").arg(gone)});

    EXPECT_THROW(controller.EditInfo(NullID), EAbort);
    // kept is selected first and could have been opened, but no request was made for it. The
    // selection is thus checked as a whole before the first editor opens.
    EXPECT_TRUE(FOpener->Calls.isEmpty());
    EXPECT_THROW(controller.DeleteInfo(), EAbort);
    // The delete likewise stops before the first change: the note that still exists keeps its flag
    // at 0.
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Note WHERE C_ID = %1").arg(kept)).toInt(), 0);
}

TEST_F(InfoViewControllerNetworkTest, WithoutTheRightToEditDataNothingThatChangesRecordsApplies)
{
    // The note has to be made while ALICE may still edit, before the right is taken from her.
    const int32_t id = NewNoteOf(QStringLiteral("read only"));
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanEditData(false);
    // The session is closed, the stored rights are changed and ALICE logs in anew, so that the new
    // session starts with them. The assertion after the login makes sure that the row with id 2
    // was hers.
    DBFile().Close({}, false, false);
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(static_cast<int32_t>(rights.Value()))});
    LoginAs(QStringLiteral("ALICE"));
    ASSERT_FALSE(TUserRights::CanEditData());
    auto list = TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, true, false, QString(), false, {});
    TInfoViewController controller(list.get());
    auto helper = std::make_unique<TFakeControlHelper>();
    helper->Selected = {id};
    controller.SetHelper(std::move(helper));
    // Editors may still be opened without the right, which lets the user look at a record.
    // Deleting, inserting and indenting change data and are refused, although the helper itself
    // would allow the indent.
    EXPECT_TRUE(controller.CanEditInfo());
    EXPECT_TRUE(controller.CanOpenEditForms());
    EXPECT_FALSE(controller.CanDeleteInfo());
    EXPECT_FALSE(controller.CanInsertInfo());
    EXPECT_FALSE(controller.CanIndent());
}
