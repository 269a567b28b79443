// The keyboard in every dialog and window of the editors besides the record
// editors (the group dialogs, the pickers, the label and category managers,
// the reminder sound, a desktop note), each shown and active on the fixture
// file: every label's letter puts the cursor into its box, no letter is taken
// twice, every box with a list keeps what is typed.

#include "DesktopStickyNoteFrm.h"
#include "EditFolderFrm.h"
#include "EditorsFileTest.h"
#include "EventTaskSoundSettingFrm.h"
#include "KeyboardWalk.h"
#include "LabelManagerFrm.h"
#include "EventLabel.h"
#include "MoveFolderFrm.h"
#include "NewFolderFrm.h"
#include "Note.h"
#include "QueryDeleteFolderFrm.h"
#include "QueryEventKindFrm.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "SelectFolderFrm.h"
#include "SelectFoldersFrm.h"
#include "SelectLabelsFrm.h"
#include "StickyNote.h"
#include "Task.h"
#include "TaskLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs one keyboard test over a table of windows. Each table row holds a name and a factory; the
// factory gets the running fixture, creates whatever folders or records its window needs, and
// hands back a raw window pointer. The test takes that pointer over, shows the window and expects
// an empty list of faults from the shared keyboard walk. Records that a window points to stay with
// the fixture, so they outlive the window: the window dies at the end of the test body, the
// records in TearDown.
constexpr int32_t KeysNoteKind = 5;

// The fixture file open; what a window works on is kept until the test ends.
class TDialogsFile : public TEditorsFileTest {
public:
    using TViewsFileTest::NewFolder;
    using TViewsFileTest::NewNote;
    // Takes over the owning pointer and returns the plain one, which stays valid until TearDown. A
    // factory needs this because its own local owner would release the record on return, while the
    // window still works on it.
    template <class T> T* Keep(TDomainObjectPtr<T> AObject)
    {
        // The owning pointer itself is moved to the heap, so its destructor, run later, is what
        // lets the record go.
        auto kept = std::make_shared<TDomainObjectPtr<T>>(std::move(AObject));
        FKept.push_back(kept);
        return kept->get();
    }

protected:
    void TearDown() override
    {
        // The records go first, while what the base class set up is still in place.
        FKept.clear();
        TEditorsFileTest::TearDown();
    }

private:
    // Owners of different record types share one list: a shared_ptr<void> made from a typed
    // shared_ptr still destroys the original type.
    std::vector<std::shared_ptr<void>> FKept;
};

struct TDialogCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    // Makes the window on the fixture file; the test owns it.
    std::function<QWidget*(TDialogsFile&)> Make;
};

// The table is built before any test body runs, so a row only describes how to make its window;
// the folders and records come into being when the test calls Make.
std::vector<TDialogCase> DialogCases()
{
    return {
        {"NewFolder", [](TDialogsFile&) { return TqvBaseForm::Create<TNewFolderForm>(nullptr, KeysNoteKind, NullID, true); }},
        {"EditFolder",
         [](TDialogsFile& AFile) {
             return TqvBaseForm::Create<TEditFolderForm>(nullptr, AFile.NewFolder(QStringLiteral("Trips")));
         }},
        {"MoveFolder",
         [](TDialogsFile& AFile) {
             return TqvBaseForm::Create<TMoveFolderForm>(nullptr, AFile.NewFolder(QStringLiteral("Trips")));
         }},
        {"QueryDeleteFolder",
         [](TDialogsFile& AFile) {
             const int32_t id = AFile.NewFolder(QStringLiteral("Trips"));
             // The note is filed in the new group, so the group's id has to exist first; the
             // dialog then gets both the group and the id of the record in it.
             const int32_t record = AFile.NewNote(QStringLiteral("Filed"), {id});
             return TqvBaseForm::Create<TQueryDeleteFolderForm>(nullptr, KeysNoteKind, id, QList<int32_t>{record});
         }},
        {"SelectFolders",
         [](TDialogsFile&) {
             return TqvBaseForm::Create<TSelectFoldersForm>(nullptr, TNote::InfoClass(), TIntegerDynArray{});
         }},
        {"SelectFolder",
         [](TDialogsFile&) {
             return TqvBaseForm::Create<TSelectFolderForm>(nullptr, KeysNoteKind, NullID, QStringLiteral("Copy to Group"),
                                                           QStringLiteral("Choose a group:"), nullptr);
         }},
        {"SelectContacts",
         [](TDialogsFile&) {
             return TqvBaseForm::Create<TSelectContactsForm>(nullptr, TNote::InfoClass(), TIntegerDynArray{});
         }},
        {"SelectCategories",
         [](TDialogsFile& AFile) {
             // Created with NullID and not saved here, so the kept object is the only place this
             // note exists.
             TNote* note = AFile.Keep(TNote::Create(NullID, false));
             return TqvBaseForm::Create<TSelectCategoriesForm>(nullptr, note);
         }},
        {"CategoryManager", [](TDialogsFile&) { return TqvBaseForm::Create<TCategoryManagerForm>(nullptr); }},
        {"EditCategory",
         [](TDialogsFile&) { return TqvBaseForm::Create<TEditCategoryForm>(nullptr, QStringLiteral("Work")); }},
        {"SelectLabels",
         [](TDialogsFile&) {
             return TqvBaseForm::Create<TSelectLabelsForm>(nullptr, TEventLabel::LabelClass(), TIntegerDynArray{});
         }},
        {"EventLabelManager",
         [](TDialogsFile&) { return TqvBaseForm::Create<TLabelManagerForm>(nullptr, TEventLabel::LabelClass()); }},
        {"TaskLabelManager",
         [](TDialogsFile&) { return TqvBaseForm::Create<TLabelManagerForm>(nullptr, TTaskLabel::LabelClass()); }},
        {"ReminderSound",
         [](TDialogsFile& AFile) {
             TTask* task = AFile.Keep(TTask::Create(NullID, false));
             return TqvBaseForm::Create<TEventTaskSoundSettingForm>(nullptr, task);
         }},
        {"QueryEditEventKind",
         [](TDialogsFile&) { return TqvBaseForm::Create<TQueryEditEventKindForm>(nullptr, QStringLiteral("Standup")); }},
        {"QueryDeleteEventKind",
         [](TDialogsFile&) {
             return TqvBaseForm::Create<TQueryDeleteEventKindDialog>(nullptr, QStringLiteral("Standup"));
         }},
        {"DesktopStickyNote",
         [](TDialogsFile& AFile) {
             TStickyNote* sticky = AFile.Keep(TStickyNote::Create(NullID, false));
             sticky->SetContent(QStringLiteral("Keys"));
             // Unlike the note and task of the other rows, this record is given content and saved
             // before its window is made.
             sticky->Save();
             return TqvBaseForm::Create<TDesktopStickyNoteForm>(sticky);
         }},
    };
}

// Being a TDialogsFile itself, the test can pass *this to the row's factory.
class EditorDialogsKeyboardTest : public TDialogsFile, public ::testing::WithParamInterface<TDialogCase> {};

TEST_P(EditorDialogsKeyboardTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    // Owned from here on, so the window is also destroyed when an assertion leaves the test early.
    std::unique_ptr<QWidget> window(GetParam().Make(*this));
    ASSERT_NE(window, nullptr);
    ShowActive(window.get());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // faults found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(window.get()), QStringList());
    window->hide();
}

// The row's name replaces the default index, so a failing window can be told from the test name,
// which ends in "/MoveFolder" for example.
INSTANTIATE_TEST_SUITE_P(Windows, EditorDialogsKeyboardTest, ::testing::ValuesIn(DialogCases()),
                         [](const ::testing::TestParamInfo<TDialogCase>& AInfo) { return AInfo.param.Name; });

} // namespace
