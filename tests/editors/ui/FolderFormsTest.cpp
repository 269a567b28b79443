/*
 * Runs the group dialogs (new, rename, move, delete, select and copy to a group) against notes and
 * groups in a fixture data file, and checks which drops onto a group are accepted. A dialog test
 * sets Work and then calls the dialog's Execute; the fixture hands the opened dialog to Work,
 * whose return value becomes the modal result. Values that exist only while the dialog is open are
 * copied into locals of the test and checked afterwards. The outcome is then read back through
 * newly created objects, so that it shows what was stored and not what the dialog held. Message
 * boxes take their answers from a list in order.
 */
#include "DragDropManager.h"
#include "EditFolderFrm.h"
#include "EditorsUIRegistration.h"
#include "Folder.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "InfoPickerForms.h"
#include "MoveFolderFrm.h"
#include "NewFolderFrm.h"
#include "Note.h"
#include "QueryDeleteFolderFrm.h"
#include "SelectFolderFrm.h"
#include "SelectFoldersFrm.h"
#include "ViewsTestSupport.h"
#include "XoMultiLang.h"
#include "NavigatorFactory.h"
#include "StandInNavigatorFram.h"
#include "qvDataChecker.h"
#include "qvDialogAnswers.h"
#include "qvTreeListUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The record kind given to the dialogs, and also the C_InfoTypeID used in the SQL below, so it
// must stay the kind under which notes are stored.
constexpr int32_t NoteKind = 5;

// What the data checker shows and focuses.
class TCheckerUI : public IqvDataFrameworkUI {
public:
    // Finds nothing, so a control that ends up in Focused did not come from a search through the
    // dialog.
    QWidget* FindControlInTree(QWidget*, const QString&, TDataCheckOptions) override { return nullptr; }
    void FocusAndSelectAll(QWidget* AControl) override { Focused = AControl; }
    void ShowInfo(const QString& AMessage) override { Infos << AMessage; }
    void PostEditValueOfActiveControl() override {}
    // A plain pointer to a control of the dialog: compare it inside Work, while the dialog still
    // exists.
    QWidget* Focused = nullptr;
    QStringList Infos;
};

// The group dialogs over notes on the fixture file: each dialog is worked by
// a function of the test instead of the user, message boxes are recorded and
// answered from a list.
class FolderFormsTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages.append(ARequest.Text);
            // Answers are used up from the front, and once they run out the reply is No. A
            // question that a test did not expect is thus declined instead of confirmed.
            AResult = Answers.isEmpty() ? mrNo : Answers.takeFirst();
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            // With no Work set the dialog is cancelled. Otherwise Execute sees what Work returns,
            // so a function that clicks a button has to return the form's result itself.
            AResult = Work ? Work(AForm) : mrCancel;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the answerer first, then the registered units,
        // then the data file they work on.
        FScoped.reset();
        UnregisterEditorsUIUnits();
        TViewsFileTest::TearDown();
    }

    // An id that is not stored gives an object whose IsNew is true; FolderExists relies on this.
    static TDomainObjectPtr<TFolder> LoadFolder(int32_t AID) { return TFolder::Create(AID, false); }
    static TIntegerDynArray FoldersOf(int32_t ANoteID)
    {
        TDomainObjectPtr<> note = TNote::ClassType()->Create(ANoteID, false);
        TIntegerDynArray ids = static_cast<TInfoObject*>(note.get())->Folders()->IDs();
        // Sorted so that the order in which a note holds its groups does not matter. Expected
        // arrays must therefore be ascending; the tests write them in the order the groups were
        // created, which relies on later groups getting higher ids.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Gone from the lists: in the recycle bin or no longer stored.
    static bool Gone(int32_t ANoteID)
    {
        TDomainObjectPtr<> note = TNote::ClassType()->Create(ANoteID, false);
        return note->IsNew() || static_cast<TInfoObject*>(note.get())->DeletedFlag();
    }
    static bool FolderExists(int32_t AID) { return !LoadFolder(AID)->IsNew(); }
    // The assertion leaves this function alone, not the Work function that called it. After a
    // missing node the caller goes on with the old selection and the test is marked as failed.
    static void Select(QTreeWidget* ATree, int32_t AID)
    {
        QTreeWidgetItem* node = TTreeViewUtils::FindNode(ATree, AID);
        ASSERT_TRUE(node) << AID;
        ATree->setCurrentItem(node);
    }

    // The functions assigned here capture locals of the test by reference, so they are valid for
    // Execute calls within that test or within the same pass of its loop.
    std::function<TModalResult(QDialog&)> Work;
    QStringList Messages;
    QList<TModalResult> Answers;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_F(FolderFormsTest, ANewGroupTakesTheCleanedNameAndTheChosenParentAndABadNameKeepsTheDialog)
{
    const int32_t trips = NewFolder(QStringLiteral("Trips"));
    int32_t newID = NullID;
    bool stayedOnBadName = false;
    const auto checker = std::make_shared<TCheckerUI>();
    // Set returns the previous checker UI. It is put back right after Execute and before the first
    // assertion, because a failed assertion leaves the test and would keep this checker installed
    // for later ones.
    const auto previousUI = TqvDataFrameworkUI::Set(checker);
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TNewFolderForm&>(ADialog);
        // The parent passed to Execute makes the dialog start as a subgroup with the tree enabled.
        EXPECT_TRUE(form.rbSubGroup()->isChecked());
        EXPECT_TRUE(form.tvFolders()->isEnabled());
        // an empty name is refused with the checker's message, the dialog stays
        form.edtName()->setText(QStringLiteral(" \t "));
        form.btnOK()->click();
        // Gathered here because the form and its focused control can't be asked once Execute has
        // returned: no OK result, no group created, one message, and the focus on the name edit.
        stayedOnBadName = form.result() != mrOk && form.FolderID() == NullID && checker->Infos.size() == 1 &&
                          checker->Focused == form.edtName();
        // The same dialog goes on after the refusal. Blanks and tabs at both ends are dropped, so
        // "  Rome\t" is stored as "Rome".
        form.edtName()->setText(QStringLiteral("  Rome\t"));
        Select(form.tvFolders(), trips);
        form.btnOK()->click();
        return static_cast<TModalResult>(form.result());
    };
    const bool created = TNewFolderForm::Execute(NoteKind, trips, newID, true, nullptr);
    TqvDataFrameworkUI::Set(previousUI);
    ASSERT_TRUE(created);
    EXPECT_TRUE(stayedOnBadName);
    const auto folder = LoadFolder(newID);
    EXPECT_EQ(folder->Name(), QStringLiteral("Rome"));
    EXPECT_EQ(folder->ParentID(), trips);
    EXPECT_EQ(folder->InfoTypeID(), NoteKind);
}

TEST_F(FolderFormsTest, TheFirstGroupOfAKindShowsOnlyTheNameAndTheButtons)
{
    // a kind without groups of its own (only the default one)
    int32_t kind = NullID;
    // Fills a scratch tree per kind and stops at the first one that shows no groups, which the
    // loop condition on kind ensures. The assertion below catches a fixture in which all eleven
    // kinds have groups.
    for (int32_t candidate = 1; candidate <= 11 && kind == NullID; ++candidate) {
        QTreeWidget tree;
        TFolderUtilsUI::FillFolderList(candidate, &tree, false, false, false);
        if (tree.topLevelItemCount() == 0)
            kind = candidate;
    }
    ASSERT_NE(kind, NullID);
    QStringList hidden;
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TNewFolderForm&>(ADialog);
        // The casts give the list one element type, as the widgets are of different classes.
        // isHidden tells whether a widget itself was hidden, while isVisible would also depend on
        // the dialog being on the screen.
        for (QWidget* widget : {static_cast<QWidget*>(form.rbGeneralGroup()), static_cast<QWidget*>(form.rbSubGroup()),
                                static_cast<QWidget*>(form.tvFolders()), static_cast<QWidget*>(form.btnExpandAll())})
            if (widget->isHidden())
                hidden << widget->objectName();
        EXPECT_FALSE(form.edtName()->isHidden());
        return mrCancel;
    };
    int32_t id = NullID;
    EXPECT_FALSE(TNewFolderForm::Execute(kind, NullID, id, true, nullptr));
    // The names come in the order of the loop above, so this compares which widgets are hidden and
    // not their place in the dialog.
    EXPECT_EQ(hidden, (QStringList{"rbGeneralGroup", "rbSubGroup", "tvFolders", "btnExpandAll"}));
    EXPECT_EQ(id, NullID);
}

TEST_F(FolderFormsTest, RenamingTrimsTheNewName)
{
    const int32_t id = NewFolder(QStringLiteral("Old"));
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TEditFolderForm&>(ADialog);
        EXPECT_EQ(form.stOldName()->text(), QStringLiteral("Old"));
        // The tab in front and the blank behind are both dropped before saving: "\tNew " becomes
        // "New".
        form.edtNewName()->setText(QStringLiteral("\tNew "));
        form.btnOK()->click();
        return static_cast<TModalResult>(form.result());
    };
    ASSERT_TRUE(TEditFolderForm::Execute(id, nullptr));
    EXPECT_EQ(LoadFolder(id)->Name(), QStringLiteral("New"));
}

TEST_F(FolderFormsTest, MovingAGroup)
{
    struct TCase {
        const char* Name;
        // the target: "top", "current" or "other"
        const char* Target;
        bool OKEnabled;
        bool Moved;
    };
    // Two ways of not moving are told apart. A name clash disables OK, so the user can't confirm
    // at all; choosing the current parent leaves OK enabled, but Execute returns false and nothing
    // is changed.
    const TCase cases[] = {
        {"a sibling clash in another letter case", "clash", false, false},
        {"the current parent changes nothing", "current", true, false},
        {"another parent", "other", true, true},
        {"the top level", "top", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The groups are made afresh per case, so a move in one case does not change the start of
        // the next. The top-level case comes last because it leaves a group called "Moved" at the
        // top, which would clash with another such move.
        const int32_t parent = NewFolder(QStringLiteral("Parent"));
        const int32_t moved = NewFolder(QStringLiteral("Moved"), parent);
        const int32_t other = NewFolder(QStringLiteral("Other"));
        const int32_t clash = NewFolder(QStringLiteral("Holder"));
        // Differs from "Moved" in letter case alone, so the clash is found only if the names are
        // compared without regard to case.
        NewFolder(QStringLiteral("MOVED"), clash);
        const int32_t orderBefore = LoadFolder(moved)->Order();
        const QString target = QLatin1String(c.Target);
        // A target that matches none of the three names, here "top", falls through to the tree's
        // root node. That node's id is not the parent that gets stored; the check below expects
        // NullID instead.
        const int32_t targetID = target == "clash" ? clash
                                 : target == "current" ? parent
                                 : target == "other"   ? other
                                                       : TFolderUtils::MyInfosNodeID;
        // Both flags start with the value that the checks would reject in a successful move, so a
        // Work function that never ran can't pass unnoticed there.
        bool okEnabled = false;
        bool movedNodeShown = true;
        Work = [&](QDialog& ADialog) {
            auto& form = dynamic_cast<TMoveFolderForm&>(ADialog);
            // The moved group must not be offered as its own target, since that would make it its
            // own parent.
            movedNodeShown = TTreeViewUtils::FindNode(form.tvFolders(), moved) != nullptr;
            Select(form.tvFolders(), targetID);
            // Read after the selection, because the state of OK depends on the selected target.
            okEnabled = form.btnOK()->isEnabled();
            if (!okEnabled)
                return mrCancel;
            form.btnOK()->click();
            return static_cast<TModalResult>(form.result());
        };
        // -1 is neither a group's id nor the expected NullID of the top level, so it shows whether
        // Execute wrote to the parameter. Without a move it must stay as it was.
        int32_t newParent = -1;
        EXPECT_EQ(TMoveFolderForm::Execute(moved, newParent, nullptr), c.Moved);
        EXPECT_FALSE(movedNodeShown);
        EXPECT_EQ(okEnabled, c.OKEnabled);
        const auto folder = LoadFolder(moved);
        if (c.Moved) {
            const int32_t expected = target == "top" ? NullID : targetID;
            EXPECT_EQ(newParent, expected);
            EXPECT_EQ(folder->ParentID(), expected);
            // A moved group gets a higher order than it had, whereas one that stays put must keep
            // its order as well as its parent.
            EXPECT_GT(folder->Order(), orderBefore);
        } else {
            EXPECT_EQ(newParent, -1);
            EXPECT_EQ(folder->ParentID(), parent);
            EXPECT_EQ(folder->Order(), orderBefore);
        }
    }
}

TEST_F(FolderFormsTest, DeletingAGroup)
{
    struct TCase {
        const char* Name;
        int Records;
        bool Move;
        bool FailAtSecond;
        bool Deleted;
    };
    // With three records the expected number done is 3 when the run succeeds and 1 when it fails
    // at the second. The empty group is checked by its question alone.
    const TCase cases[] = {
        {"an empty group after the question", 0, true, false, true},
        {"records moved to the chosen group", 3, true, false, true},
        {"records deleted, one in two groups only unlinked", 3, false, false, true},
        {"a failure midway keeps the group and what was done", 3, true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        // One Yes per case: it confirms the question for the empty group, and a second, unexpected
        // question would get No.
        Answers = {mrYes};
        const int32_t doomed = NewFolder(QStringLiteral("Doomed"));
        const int32_t target = NewFolder(QStringLiteral("Target"));
        const int32_t keep = NewFolder(QStringLiteral("Keep"));
        QList<int32_t> notes;
        // The first note is in two groups, the others in the doomed one alone. This is what
        // separates unlinking from deleting: note 0 still has Keep when Doomed goes away, while
        // notes 1 and 2 would be left without a group.
        for (int i = 0; i < c.Records; ++i)
            notes << NewNote(QStringLiteral("n%1").arg(i), i == 0 ? TIntegerDynArray{doomed, keep} : TIntegerDynArray{doomed});
        int done = -1;
        bool cancelBack = false;
        Work = [&](QDialog& ADialog) {
            auto& form = dynamic_cast<TQueryDeleteFolderForm&>(ADialog);
            // Moving is the preselected choice, so the cases that move just pick a target. The
            // doomed group is not offered, as records moved into it would go down with it.
            EXPECT_TRUE(form.rbMoveRecordsToOtherFolder()->isChecked());
            EXPECT_EQ(TTreeViewUtils::FindNode(form.tvFolderList(), doomed), nullptr);
            if (c.Move)
                Select(form.tvFolderList(), target);
            else
                form.rbDeleteRecordsOfFolder()->setChecked(true);
            // This happens after the dialog has opened and before OK, so the run meets a record
            // that has vanished. The group links go first, then the note; the links are selected
            // by kind and id together, because the link table has a column for the kind.
            if (c.FailAtSecond) {
                // the second record goes away behind the dialog's back
                Exec({QStringLiteral("DELETE FROM T_InfoFolder WHERE C_InfoTypeID = %1 AND C_InfoID = %2")
                          .arg(NoteKind)
                          .arg(notes.at(1)),
                      QStringLiteral("DELETE FROM %1 WHERE C_ID = %2")
                          .arg(TNote::ClassType()->GetPhysicalTableName())
                          .arg(notes.at(1))});
            }
            form.btnOk()->click();
            done = form.DoneCount();
            // After a run that failed, the dialog must be idle with OK disabled and Cancel
            // enabled, so that closing it is what remains. The value is checked in the failing
            // case only.
            cancelBack = form.btnCancel()->isEnabled() && !form.btnOk()->isEnabled() && !form.Working();
            // A failed run leaves the dialog open without an OK result. Cancel is clicked as a
            // user would do, which gives the form the result that is returned below.
            if (form.result() != mrOk)
                form.btnCancel()->click();
            return static_cast<TModalResult>(form.result());
        };
        EXPECT_EQ(TQueryDeleteFolderForm::Execute(NoteKind, doomed, nullptr), c.Deleted);
        EXPECT_EQ(FolderExists(doomed), !c.Deleted);
        if (c.Records == 0) {
            // The text is built from the same resource as in the program, with the group's name
            // filled in, so the check holds in whatever language is loaded.
            EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->QueryDeleteFmt(), QStringLiteral("Doomed"))});
            continue;
        }
        if (c.FailAtSecond) {
            // Records are handled one after another and finished ones are not rolled back. Note 0
            // is already in Target, note 1 failed, and note 2 was not reached and is still in
            // Doomed.
            EXPECT_EQ(done, 1);
            EXPECT_TRUE(cancelBack);
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_EQ(FoldersOf(notes.at(0)), (TIntegerDynArray{target, keep}));
            EXPECT_EQ(FoldersOf(notes.at(2)), TIntegerDynArray{doomed});
            continue;
        }
        // The count covers the records worked on, not those deleted: the note that was merely
        // unlinked is included, so it is 3 in both the moving and the deleting case.
        EXPECT_EQ(done, c.Records);
        if (c.Move) {
            EXPECT_EQ(FoldersOf(notes.at(0)), (TIntegerDynArray{target, keep}));
            for (int i = 1; i < c.Records; ++i)
                EXPECT_EQ(FoldersOf(notes.at(i)), TIntegerDynArray{target});
        } else {
            // Note 0 survives the deletion because Keep still holds it; it loses nothing but its
            // link to the doomed group.
            EXPECT_FALSE(Gone(notes.at(0)));
            EXPECT_EQ(FoldersOf(notes.at(0)), TIntegerDynArray{keep});
            for (int i = 1; i < c.Records; ++i)
                EXPECT_TRUE(Gone(notes.at(i)));
        }
    }
}

TEST_F(FolderFormsTest, SelectGroupsStartsWithTheRecordsGroupsAndGivesEveryEditableRecordTheChoice)
{
    const int32_t a = NewFolder(QStringLiteral("A"));
    const int32_t b = NewFolder(QStringLiteral("B"));
    const int32_t c = NewFolder(QStringLiteral("C"));
    const int32_t sub = NewFolder(QStringLiteral("C1"), c);
    // The two notes share B, while A belongs to the first one alone. The dialog starts with the
    // groups of both together, so A and B are ticked although the second note is not in A.
    const int32_t first = NewNote(QStringLiteral("first"), {a, b});
    const int32_t second = NewNote(QStringLiteral("second"), {b});
    QList<int32_t> startTicked;
    bool multiple = false;
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TSelectFoldersForm&>(ADialog);
        // More than one group at the start switches the dialog to multiple selection, where the
        // check marks are the choice. The next test starts with a single group and works by
        // selection instead.
        multiple = form.cbMultipleSelect()->isChecked();
        for (int32_t id : {a, b, c, sub})
            if (TTreeViewUtils::FindNode(form.tvFolders(), id)->checkState(0) == Qt::Checked)
                startTicked << id;
        // untick A, tick C: its subgroup follows
        TTreeViewUtils::FindNode(form.tvFolders(), a)->setCheckState(0, Qt::Unchecked);
        TTreeViewUtils::FindNode(form.tvFolders(), c)->setCheckState(0, Qt::Checked);
        form.btnOK()->click();
        return static_cast<TModalResult>(form.result());
    };
    ASSERT_TRUE(TInfoPickerForms::SelectFoldersForm().Execute(TNote::InfoClass(), {first, second}, nullptr));
    EXPECT_TRUE(multiple);
    EXPECT_EQ(startTicked, (QList<int32_t>{a, b}));
    // Both notes receive the whole final choice and not just the difference: the second note,
    // which was in B alone, gains C and C1 too. FoldersOf reads through new objects, so the change
    // has already been stored.
    const TIntegerDynArray chosen{b, c, sub};
    EXPECT_EQ(FoldersOf(first), chosen);
    EXPECT_EQ(FoldersOf(second), chosen);
}

TEST_F(FolderFormsTest, SelectGroupsRefusesNoChoiceAndShowsAGroupAddedMeanwhile)
{
    const int32_t a = NewFolder(QStringLiteral("A"));
    const int32_t note = NewNote(QStringLiteral("n"), {a});
    int32_t added = NullID;
    bool shown = false;
    bool renamedShown = false;
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TSelectFoldersForm&>(ADialog);
        // The note has one group, so the dialog opens in single selection and the selected node
        // counts, not a check mark.
        EXPECT_FALSE(form.cbMultipleSelect()->isChecked());
        form.tvFolders()->clearSelection();
        // With nothing selected OK shows one message and leaves the dialog open, so the rest of
        // this function works on the same form.
        form.btnOK()->click();
        EXPECT_NE(form.result(), mrOk);
        // Created outside the dialog while it is open. The tree has to take up the new group by
        // itself, as nothing here asks the form to reload.
        added = NewFolder(QStringLiteral("Added meanwhile"));
        QTreeWidgetItem* node = TTreeViewUtils::FindNode(form.tvFolders(), added);
        shown = node != nullptr;
        // A missing node is left to the check of shown after Execute, instead of ending the run
        // with a null pointer here.
        if (node)
            node->setSelected(true);
        // a group renamed meanwhile takes its new name and place; the choice stays
        {
            // The renaming goes through a separate object, as if it came from elsewhere in the
            // program; the open tree learns of it by the save.
            TDomainObjectPtr<TFolder> renamed = TFolder::Create(a, false);
            renamed->EnsureEditMode();
            renamed->SetName(QStringLiteral("Zulu"));
            renamed->Save();
        }
        // Found by its id, which the renaming does not touch. "A" sorted before "Added meanwhile",
        // "Zulu" sorts after it, so the higher index proves that the node was moved and not just
        // relabelled.
        QTreeWidgetItem* zulu = TTreeViewUtils::FindNode(form.tvFolders(), a);
        renamedShown = zulu && zulu->text(0) == QStringLiteral("Zulu") &&
                       form.tvFolders()->indexOfTopLevelItem(zulu) >
                           form.tvFolders()->indexOfTopLevelItem(TTreeViewUtils::FindNode(form.tvFolders(), added));
        form.btnOK()->click();
        return static_cast<TModalResult>(form.result());
    };
    // object owns the note and record is a plain pointer into it, so object has to live until the
    // last check on record.
    TDomainObjectPtr<> object = TNote::ClassType()->Create(note, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    ASSERT_TRUE(TSelectFoldersForm::Execute(record, nullptr));
    EXPECT_EQ(Messages, QStringList{TXoRSStore::Sole()->MustSelectAtLeastOneFolder()});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(renamedShown);
    // in memory only: the stored record keeps its group until it is saved
    EXPECT_EQ(record->Folders()->IDs(), TIntegerDynArray{added});
    // This Execute takes the record itself and changes it in memory, unlike the one taking ids in
    // the previous test, which stores the choice. Saving is up to the caller.
    EXPECT_EQ(FoldersOf(note), TIntegerDynArray{a});
}

TEST_F(FolderFormsTest, CopyingRecordsToAGroupProposesTheFirstRecordsGroupAndSavesNamedCopies)
{
    const int32_t a = NewFolder(QStringLiteral("A"));
    const int32_t b = NewFolder(QStringLiteral("B"));
    const int32_t first = NewNote(QStringLiteral("alpha"), {a});
    const int32_t second = NewNote(QStringLiteral("beta"), {b});
    int32_t proposed = NullID;
    Work = [&](QDialog& ADialog) {
        auto& form = dynamic_cast<TSelectFolderForm&>(ADialog);
        // Read before the selection is changed: the dialog proposes the group of the first record,
        // A, although the second one is in B.
        proposed = TTreeViewUtils::GetSelectedID(form.tvFolders());
        Select(form.tvFolders(), b);
        form.btnOK()->click();
        return static_cast<TModalResult>(form.result());
    };
    ASSERT_TRUE(TInfoPickerForms::SelectFolderForm().ExecuteForCopyInfoTo(TNote::InfoClass(), {first, second}, nullptr,
                                                                          NullID));
    EXPECT_EQ(proposed, a);
    const QString table = TNote::ClassType()->GetPhysicalTableName();
    for (const QString& name : {QStringLiteral("alpha"), QStringLiteral("beta")}) {
        // An unsaved note works out the name that a copy gets, so the test does not have to spell
        // out the program's naming rule.
        TDomainObjectPtr<TNote> probe = TNote::Create(NullID, false);
        probe->SetName(name);
        probe->SetNameAsCopy();
        // MAX returns one row even when no note has that name, and its value is then null, which
        // the assertion catches. If several notes share the name, the newest is taken.
        const QVariant copyID =
            Scalar(QStringLiteral("SELECT MAX(C_ID) FROM %1 WHERE %2 = '%3'")
                       .arg(table, TNote::ClassType()->GetNameFieldName(), probe->Name()));
        ASSERT_FALSE(copyID.isNull()) << probe->Name().toStdString();
        EXPECT_EQ(FoldersOf(copyID.toInt()), TIntegerDynArray{b});
    }
    // The original stays in its own group, which shows that the record was copied and not moved.
    EXPECT_EQ(FoldersOf(first), TIntegerDynArray{a});
}

// A navigator whose group tree takes groups dragged onto the group 7 only.
class TGroupNavigator : public TStandInNavigatorFrame {
public:
    TGroupNavigator() : TStandInNavigatorFrame(NavBarPanelInfos().first()) {}
    bool CanMoveFolderToParent(int32_t AParentFolderID) override { return AParentFolderID == 7; }
    // Records the target and moves nothing, so the test sees whether the drop was passed on to the
    // navigator.
    void MoveFolderToParent(int32_t AParentFolderID) override { Moved << AParentFolderID; }
    QList<int32_t> Moved;
};

TEST_F(FolderFormsTest, DropDecisions)
{
    TGroupNavigator navigator;
    // The navigator is the tree's parent and deletes it. The parent also matters for the check:
    // the tree is passed as the source of the drag, and the decision must come from the navigator
    // it sits in.
    auto* tree = new QTreeWidget(&navigator);
    QMimeData records;
    records.setData(TDragDropManager::InfoObjectsMimeType(), "1");
    QMimeData group;
    group.setData(TDragDropManager::FolderMimeType(), "1");
    QMimeData plain;
    plain.setText(QStringLiteral("1"));
    // A drag source that belongs to neither a navigator nor a record list. Even data in a known
    // format is refused from such a source.
    QObject stranger;
    const struct {
        const char* Name;
        const QMimeData* Data;
        int32_t Target;
    } cases[] = {
        {"records on no group", &records, NullID},
        {"records from outside a record list", &records, 7},
        {"a group from outside a navigator", &group, 7},
        {"something else", &plain, 7},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TDragDropManager::CanDropToFolder(NoteKind, NullID, c.Target, c.Data, &stranger)) << c.Name;

    // a group dragged in a navigator's tree: the navigator decides and moves it
    const struct {
        const char* Name;
        const QMimeData* Data;
        int32_t Target;
        bool Allowed;
    } navigatorCases[] = {
        {"a group onto the group the navigator takes", &group, 7, true},
        {"a group onto another group", &group, 8, false},
        {"records from a navigator, not a record list", &records, 7, false},
    };
    for (const auto& c : navigatorCases) {
        EXPECT_EQ(TDragDropManager::CanDropToFolder(NoteKind, NullID, c.Target, c.Data, tree), c.Allowed) << c.Name;
        if (c.Allowed)
            TDragDropManager::DropToFolder(NoteKind, NullID, c.Target, c.Data, tree, false);
    }
    // One entry: the single allowed case was passed on once, and asking whether a drop is possible
    // moved nothing.
    EXPECT_EQ(navigator.Moved, QList<int32_t>{7});
}

} // namespace
