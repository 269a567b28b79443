/*
 * Drives the record editor windows of the program through opening, typing, saving, closing,
 * pooling and navigating, and checks both the window and the stored record afterwards. A small
 * template editor with one bound name box stands for the editors; its text reaches the record when
 * PostEditValues runs. Both fixtures replace the message boxes with two queues: a test fills
 * Answers before it triggers an action, and reads from Questions what was asked. The first fixture
 * works with a single user, the second with a file that another user changes or locks meanwhile.
 * Windows are freed by deferred deletion, so a test calls FlushDeletes before it checks that one
 * is gone.
 */
#include "Contact.h"
#include "EditInfoBaseFrm.h"
#include "EditorsUIRegistration.h"
#include "ContactOptionsFram.h"
#include "GeneralOptionsFram.h"
#include "OptionsFrm.h"
#include "qvHelpFrm.h"
#include "Event.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "WorkPageIntf.h"
#include "XoOpPrompts.h"
#include "qvDateEdit.h"
#include "qvDialogAnswers.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A line edit bound to a field of the editor's record.
class TTestDBEdit : public QLineEdit, public IqvDataLinkOwner {
public:
    // The callbacks are set before the data source is attached, so that a data change reported
    // while attaching already fills the box.
    TTestDBEdit(QWidget* AParent, TDataSource* ASource, const QString& AFieldName) : QLineEdit(AParent)
    {
        setObjectName(QStringLiteral("edtName"));
        setProperty("DataField", AFieldName);
        FLink.SetFieldName(AFieldName);
        // A data change replaces the text and clears FTyped, so typed text that has not been
        // posted is lost on a reload. The tests use this to see whether a window was reloaded.
        FLink.OnDataChange = [this] {
            TField* field = FLink.Field();
            setText(field ? field->AsString() : QString());
            FTyped = false;
        };
        FLink.OnUpdateData = [this] { UpdateRecord(); };
        FLink.SetDataSource(ASource);
    }
    ~TTestDBEdit() override
    {
        // Both callbacks capture this, and FLink is destroyed after this body has run. Clearing
        // them keeps the link from calling into a half-destroyed edit.
        FLink.OnDataChange = nullptr;
        FLink.OnUpdateData = nullptr;
    }
    // What the user types: not yet in the record.
    void Type(const QString& AText)
    {
        setText(AText);
        // Setting the text leaves the record alone; this flag is what makes the next UpdateRecord
        // write it.
        FTyped = true;
    }
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override
    {
        // Without typing nothing is written, so posting an untouched window leaves its record
        // unmodified.
        if (!FTyped)
            return;
        // Cleared before the field is touched, so a nested call during the write finds nothing
        // more to do.
        FTyped = false;
        TField* field = FLink.Field();
        // The order of the tests matters: text equal to the field's value stops before Edit(), so
        // typing the same name again does not put the record into edit mode.
        if (field && field->AsString() != text() && FLink.Edit())
            field->SetAsString(text());
    }

private:
    TqvFieldDataLink FLink;
    bool FTyped = false;
};

// What the tests' editors did, in order.
QStringList& Made()
{
    // One list for the whole process. It outlives a single test, which is why EditInfoBaseFrmTest
    // clears it at the end of SetUp.
    static QStringList made;
    return made;
}

// A small editor of any record kind: one bound name box; a name "refuse"
// fails the editor's own check.
template <class TRecord> class TTestEditor : public TEditInfoBaseForm {
public:
    TTestEditor()
    {
        // Logged on construction, not on opening: a window taken again from the pool adds no
        // entry, so the size of Made() tells how many windows were really built.
        Made().append(TRecord::InfoClass()->ClassName());
        // Edit is a child of the client area and is deleted with it; the pointer does not own it.
        Edit = new TTestDBEdit(ClientArea(), &DataSource(), TRecord::ClassType()->GetNameFieldName());
    }
    TInfoClass GetInfoClass() const override { return TRecord::InfoClass(); }
    // Moves the typed text into the record. Saving and the question about changes can see the text
    // once this has run.
    void PostEditValues() override
    {
        TEditInfoBaseForm::PostEditValues();
        Edit->UpdateRecord();
    }
    void DoCheckData() override
    {
        // The check reads the record, not the box, so the typed name must have been posted first.
        // The exception is how a save is refused; its text "refused" then appears in a message
        // box.
        if (InfoObject() && InfoObject()->Name() == QStringLiteral("refuse"))
            throw EInvalidOperation(QStringLiteral("refused"));
    }
    TTestDBEdit* Edit;
};
using TNoteEditor = TTestEditor<TNote>;

// Gives null for a null form as well as for an editor of another class, so tests can assert on the
// one result.
TNoteEditor* AsNoteEditor(TEditInfoBaseForm* AForm)
{
    return dynamic_cast<TNoteEditor*>(AForm);
}

// Runs deferred deletions, so freed windows are gone.
void FlushDeletes()
{
    // The type is named because processEvents alone does not deliver deferred deletions when no
    // event loop is running around it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop in slices of up to 20 ms until the condition holds, so timers and queued
// calls go on working meanwhile. The condition is tested before the deadline: if it already holds,
// the result is true even with no time left. False means the time ran out.
template <class F> bool WaitFor(F&& ACondition, int AMs = 10000)
{
    QDeadlineTimer deadline(AMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A list's navigator: the keys in order.
class TFakeNavigator : public IInfoRecordNavigator {
public:
    int32_t TypeID = 0;
    QList<int32_t> Keys;
    int32_t GetInfoTypeID() override { return TypeID; }
    // First and Last need just a filled list and another current record, while Prior and Next need
    // the key's place in it. With keys a, b, c and current a, First and Prior are off, Next and
    // Last on.
    bool CanViewFirstRecord(int32_t AID) override { return !Keys.isEmpty() && Keys.first() != AID; }
    bool CanViewPriorRecord(int32_t AID) override { return Keys.indexOf(AID) > 0; }
    bool CanViewNextRecord(int32_t AID) override { return Keys.indexOf(AID) >= 0 && Keys.indexOf(AID) < Keys.size() - 1; }
    bool CanViewLastRecord(int32_t AID) override { return !Keys.isEmpty() && Keys.last() != AID; }
    // Needs a filled list, which CanViewFirstRecord tells beforehand; the same goes for
    // ViewLastRecord.
    int32_t ViewFirstRecord(int32_t) override { return Keys.first(); }
    // value() gives NullID outside the list: for the first key the index is 0 - 1 = -1.
    int32_t ViewPriorRecord(int32_t AID) override { return Keys.value(Keys.indexOf(AID) - 1, NullID); }
    int32_t ViewNextRecord(int32_t AID) override { return Keys.value(Keys.indexOf(AID) + 1, NullID); }
    int32_t ViewLastRecord(int32_t) override { return Keys.last(); }
    void AddOnChangedListener(const TMethod& AListener) override { Listeners.append(AListener); }
    void RemoveOnChangedListener(const TMethod& AListener) override { Listeners.removeAll(AListener); }
    void Changed()
    {
        // Walks over a copy, so a listener may remove itself or another one from Listeners while
        // it is being called.
        for (const TMethod& listener : QList<TMethod>(Listeners))
            listener.Invoke<void(TObject*)>(nullptr);
    }
    // Public so that a test can check that the closed editors have taken their listeners back.
    QList<TMethod> Listeners;
};

// The delete question's box: answers like the message boxes, from a queue.
class TPromptBox : public IMsgBoxWithDontShowAgainOption {
public:
    explicit TPromptBox(std::function<bool(const QString&)> AAnswer) : FAnswer(std::move(AAnswer)) {}
    bool ShowYesNo(const QString&, const QString& AMessage, bool&) override { return FAnswer(AMessage); }
    // An information box goes through the same function as a question, so it too is recorded and
    // takes an answer from the queue if there is one.
    void ShowInfo(const QString&, const QString& AMessage, bool&) override { FAnswer(AMessage); }

private:
    std::function<bool(const QString&)> FAnswer;
};

// Fixture for a single user's file. It registers the note test editor; tests that need another
// kind register it themselves, and TearDown takes them all back.
class EditInfoBaseFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        TEditInfoBaseForm::RegisterEditInfoForm(TNote::InfoClass(), [] { return MakeEditInfoForm<TNoteEditor>(); });
        // Records the box, then takes the next answer. With the queue empty the answer is Cancel,
        // so a box the test did not expect tends to keep the window open instead of letting the
        // test pass.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Questions.append(ARequest);
            AResult = Answers.isEmpty() ? mrCancel : Answers.takeFirst();
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // The delete question comes by another way than the message boxes. It is put into the same
        // two lists, with its text alone filled in, and anything but mrYes counts as No.
        TXoOpPrompts::SetMsgBox(std::make_shared<TPromptBox>([this](const QString& AMessage) {
            TqvMessageBoxRequest request;
            request.Text = AMessage;
            Questions.append(request);
            return !Answers.isEmpty() && Answers.takeFirst() == mrYes;
        }));
        Made().clear();
    }
    // Undoes the global state in order: first the creator and the windows, with their deferred
    // deletions, and after that the registrations the windows were made from. The dialog answerer
    // stays until the end, so a box raised while closing still meets it.
    void TearDown() override
    {
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        // Goes over every kind a test here may register, whether or not this test did so.
        for (TInfoClass infoClass : {TNote::InfoClass(), TEvent::InfoClass(), TTask::InfoClass(),
                                     TContact::InfoClass(), TPassword::InfoClass()})
            TEditInfoBaseForm::UnRegisterEditInfoForm(infoClass);
        // The flag is static, and the last row of the close table leaves it set.
        TEditInfoBaseForm::SetSessionEnding(false);
        UnregisterEditorsUIUnits();
        TXoOpPrompts::SetMsgBox(nullptr);
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    // AExtData is part of a window's identity: the same key with other extra data opens another
    // window. Without it the variant is invalid.
    static TNoteEditor* Open(int32_t AID, const QVariant& AExtData = {})
    {
        return AsNoteEditor(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), AID, NullID, AExtData)));
    }
    // Asks the record class by key and not the window, so it gives the name that was saved rather
    // than the one being edited.
    static QString StoredName(int32_t AID) { return TNote::ClassType()->GetDomainObjectName(AID); }
    int StoredCount(const QString& AName)
    {
        // The three texts are given to one arg() call, which fills the markers in a single pass; a
        // percent sign in a name is not taken for a marker.
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                          .arg(TNote::ClassType()->GetPhysicalTableName(), TNote::ClassType()->GetNameFieldName(), AName))
            .toInt();
    }
    // Counts the pooled, hidden windows along with the open ones.
    static int FormCount() { return TEditInfoFormPool::Forms().size(); }

    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    // Answers for the coming boxes, used up from the front. What is left over stays for the next
    // box, so tests set the list anew before each step.
    QList<TModalResult> Answers;
    // The boxes shown so far, oldest first. It grows over the whole test unless the test clears
    // it.
    QList<TqvMessageBoxRequest> Questions;
};

TEST_F(EditInfoBaseFrmTest, TheSameKeyAndExtraDataGivesTheOpenWindowUnreloadedAnotherOccurrenceASecond)
{
    const int32_t id = NewNote(QStringLiteral("Alpha"));
    TNoteEditor* first = Open(id);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Alpha - Note"));
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_TRUE(first->isWindow());
    // The typed text serves as a marker: had the second Open reloaded the record, the box would
    // show "Alpha" again.
    first->Edit->Type(QStringLiteral("Alpha typed"));

    EXPECT_EQ(Open(id), first);
    EXPECT_EQ(first->Edit->text(), QStringLiteral("Alpha typed"));

    // Extra data compares exactly: a date is not its text.
    const QDate date(2026, 3, 1);
    TNoteEditor* occurrence = Open(id, date);
    EXPECT_NE(occurrence, first);
    EXPECT_EQ(Open(id, date), occurrence);
    // The same day as the text "2026-03-01". A comparison that converts the variants would find
    // them equal and return the window of the date.
    TNoteEditor* asText = Open(id, date.toString(Qt::ISODate));
    EXPECT_NE(asText, occurrence);
    // One window without extra data, one for the date and one for its text; the repeated opens
    // added none.
    EXPECT_EQ(FormCount(), 3);
}

TEST_F(EditInfoBaseFrmTest, ClosingPoolsOneWindowPerClassAndTheNextOpenReusesIt)
{
    const int32_t a = NewNote(QStringLiteral("A"));
    const int32_t b = NewNote(QStringLiteral("B"));
    const int32_t c = NewNote(QStringLiteral("C"));
    TNoteEditor* first = Open(a);
    TNoteEditor* second = Open(b);
    ASSERT_TRUE(first->close());
    EXPECT_TRUE(first->Hided());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(TEditInfoFormPool::GetFormCountInPool(*first), 1);

    // A second close while one is pooled frees the window.
    QPointer<TNoteEditor> watched(second);
    ASSERT_TRUE(second->close());
    FlushDeletes();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(FormCount(), 1);

    // The pooled window takes the next record of its kind.
    TNoteEditor* reused = Open(c);
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->InfoID(), c);
    EXPECT_EQ(reused->Edit->text(), QStringLiteral("C"));
    EXPECT_TRUE(reused->isVisible());
    // Three records were opened but two windows built, since C went into the window that had shown
    // A.
    EXPECT_EQ(Made().size(), 2);
}

// One row of the close table: what is typed, how the boxes are answered, and what must have become
// of the window and the stored name.
struct TCloseCase {
    const char* Name;
    QList<TModalResult> Answers;
    // Empty means that nothing is typed, so the record stays unmodified.
    QString Typed;
    bool SessionEnding;
    bool Closes;
    QString StoredAfter;
    // Buttons of the first box: three as a rule, two while the session is ending. Not looked at
    // when no box is expected.
    int ButtonCount;
    // Message boxes in all: the question, and the refusal's message.
    int Boxes;
};

TEST_F(EditInfoBaseFrmTest, TheCloseQuestionTable)
{
    const QList<TCloseCase> cases = {
        {"untouched", {}, QString(), false, true, QStringLiteral("Orig"), 0, 0},
        {"cancel", {mrCancel}, QStringLiteral("Edited"), false, false, QStringLiteral("Orig"), 3, 1},
        {"no", {mrNo}, QStringLiteral("Edited"), false, true, QStringLiteral("Orig"), 3, 1},
        {"yes", {mrYes}, QStringLiteral("Edited"), false, true, QStringLiteral("Edited"), 3, 1},
        {"yes refused by the check", {mrYes, mrOk}, QStringLiteral("refuse"), false, false, QStringLiteral("Orig"), 3, 2},
        {"session ends", {mrYes}, QStringLiteral("Edited"), true, true, QStringLiteral("Edited"), 2, 1},
    };
    for (const TCloseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t id = NewNote(QStringLiteral("Orig"));
        // Set anew in each row, because the flag is static and would otherwise carry over from the
        // row before.
        TEditInfoBaseForm::SetSessionEnding(c.SessionEnding);
        TNoteEditor* form = Open(id);
        if (!c.Typed.isEmpty())
            form->Edit->Type(c.Typed);
        Answers = c.Answers;
        // Cleared after opening and typing, so the count covers the boxes of this close alone.
        Questions.clear();
        EXPECT_EQ(form->close(), c.Closes);
        EXPECT_EQ(Questions.size(), c.Boxes);
        if (c.Boxes == 2) {
            EXPECT_EQ(Questions.last().Text, QStringLiteral("refused"));
        }
        if (!Questions.isEmpty()) {
            EXPECT_EQ(Questions.first().Buttons.size(), c.ButtonCount);
            EXPECT_TRUE(Questions.first().Text.contains(QStringLiteral("Do you want to save changes to")));
        }
        EXPECT_EQ(StoredName(id), c.StoredAfter);
        if (!c.Closes) {
            EXPECT_FALSE(form->Hided());
            EXPECT_EQ(form->Edit->text(), c.Typed);
            // The refused close left the edits in place, so the window asks once more; No drops
            // them and lets it go.
            Answers = {mrNo};
            EXPECT_TRUE(form->close());
        }
        // The window just closed went into the pool. It is cleared here so that the next row does
        // not start with this row's window.
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
    }
}

TEST_F(EditInfoBaseFrmTest, ANewUntouchedRecordIsDroppedWithoutAQuestion)
{
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TNote::InfoClass()));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsNewInfo());
    EXPECT_EQ(form->FolderID(), DefaultNoteFolder());
    // Deleting a new record that nobody has touched needs no confirmation: there is nothing stored
    // to lose, and the window simply goes into the pool.
    form->actFileDelete->trigger();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(form->Hided());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(EditInfoBaseFrmTest, ANewRequestOpensANewRecordWhateverKeyItCarriesAndAnEditWithoutKeyToo)
{
    const int32_t id = NewNote(QStringLiteral("Stored"));
    int initialised = 0;
    TEditInfoRequest request =
        TEditInfoRequest::ForNew(TNote::InfoClass(), NullID, [&initialised](TInfoObject*) { ++initialised; });
    // Set after ForNew, so the request asks for a new record and yet carries the key of a stored
    // one. The wish for a new record must win.
    request.InfoID = id;
    TEditInfoBaseForm* fresh = TEditInfoBaseForm::Execute(request);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsNewInfo());
    // The callback given to ForNew must run exactly once for the new record.
    EXPECT_EQ(initialised, 1);

    TEditInfoBaseForm* keyless = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), NullID));
    ASSERT_NE(keyless, nullptr);
    EXPECT_TRUE(keyless->IsNewInfo());
    EXPECT_EQ(keyless->FolderID(), DefaultNoteFolder());

    // The first window carried this key in its request but holds a new record, so it must not be
    // returned here; the stored record gets a window of its own.
    TNoteEditor* stored = Open(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->IsNewInfo());
    EXPECT_EQ(stored->InfoID(), id);
    EXPECT_EQ(FormCount(), 3);
}

TEST_F(EditInfoBaseFrmTest, CloseAllQueryStopsAtTheFirstRefusalAndFreesThoseThatAgreed)
{
    TNoteEditor* agrees = Open(NewNote(QStringLiteral("One")));
    TNoteEditor* refuses = Open(NewNote(QStringLiteral("Two")));
    TNoteEditor* unasked = Open(NewNote(QStringLiteral("Three")));
    for (TNoteEditor* form : {agrees, refuses, unasked})
        form->Edit->Type(QStringLiteral("changed"));
    QPointer<TNoteEditor> agreed(agrees);
    // The first window drops its change, the second cancels, and that ends the round: the third is
    // not asked, hence two questions.
    Answers = {mrNo, mrCancel};
    EXPECT_FALSE(TEditInfoFormRegistry::Sole()->CloseAllQuery());
    EXPECT_EQ(Questions.size(), 2);
    FlushDeletes();
    EXPECT_TRUE(agreed.isNull());
    // The remaining windows keep the order in which they were opened.
    EXPECT_EQ(TEditInfoFormPool::Forms(), (QList<TEditInfoBaseForm*>{refuses, unasked}));
    EXPECT_EQ(refuses->Edit->text(), QStringLiteral("changed"));

    Answers = {mrNo, mrNo};
    EXPECT_TRUE(TEditInfoFormRegistry::Sole()->CloseAllQuery());
    // FlushDeletes has not run since this second round, and both windows are still counted.
    EXPECT_EQ(FormCount(), 2);
}

TEST_F(EditInfoBaseFrmTest, SaveAndNewKeepsTheWindowAndItsGroup)
{
    const int32_t folder = NewFolder(QStringLiteral("Projects"));
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TNote::InfoClass(), folder));
    auto* editor = AsNoteEditor(form);
    editor->Edit->Type(QStringLiteral("First new"));
    form->actFileSaveAndNew->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->IsNewInfo());
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(editor->Edit->text(), QString());
    // The new record starts in the folder the window was opened for, not in the default note
    // folder.
    EXPECT_EQ(form->InfoObject()->Folders()->IDs(), TIntegerDynArray{folder});
    EXPECT_EQ(StoredCount(QStringLiteral("First new")), 1);

    // Save and Close saves the second and pools the window.
    editor->Edit->Type(QStringLiteral("Second new"));
    form->actFileSaveAndClose->trigger();
    EXPECT_TRUE(form->Hided());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(StoredCount(QStringLiteral("Second new")), 1);
}

TEST_F(EditInfoBaseFrmTest, ASaveElsewhereSyncsOnlyUnchangedFieldsAndADeleteClosesUnasked)
{
    const int32_t id = NewNote(QStringLiteral("Shared"));
    TNoteEditor* saver = Open(id);
    // The extra data 1 and 2 have no meaning of their own. They give the same record two more
    // windows beside the first.
    TNoteEditor* untouched = Open(id, 1);
    TNoteEditor* own = Open(id, 2);
    // Changes a field other than the one saved below, so this window has an edit of its own to
    // keep.
    own->InfoObject()->EnsureEditMode();
    own->InfoObject()->SetCategories(QStringLiteral("Mine"));
    ASSERT_TRUE(own->IsModified());

    saver->Edit->Type(QStringLiteral("Renamed"));
    ASSERT_TRUE(saver->SaveInfo());
    EXPECT_EQ(untouched->Edit->text(), QStringLiteral("Renamed"));
    EXPECT_FALSE(untouched->IsModified());
    EXPECT_EQ(untouched->windowTitle(), QStringLiteral("Renamed - Note"));
    // The two sides merge field by field: the name, unchanged here, takes the saved value, while
    // the changed categories stay and keep the record modified.
    EXPECT_EQ(own->Edit->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(own->InfoObject()->Categories(), QStringLiteral("Mine"));
    EXPECT_TRUE(own->IsModified());

    // A single answer for a single question. If another window asked as well, the count below
    // would be higher.
    Answers = {mrYes};
    saver->actFileDelete->trigger();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(saver->Hided());
    FlushDeletes();
    // The others closed without a question; one waits in the pool.
    EXPECT_EQ(Questions.size(), 1);
    for (TEditInfoBaseForm* form : TEditInfoFormPool::Forms())
        EXPECT_TRUE(form->Hided());
}

TEST_F(EditInfoBaseFrmTest, NavigationFollowsTheMainWindowsListOfTheSameKind)
{
    const int32_t a = NewNote(QStringLiteral("A"));
    const int32_t b = NewNote(QStringLiteral("B"));
    const int32_t c = NewNote(QStringLiteral("C"));
    TFakeNavigator navigator;
    navigator.TypeID = TNote::InfoClass()->InfoTypeID();
    navigator.Keys = {a, b, c};
    // The navigator is a local object, so the one set before is kept and put back before the test
    // ends.
    IInfoRecordNavigator* before = GetInfoRecordNavigator();
    SetInfoRecordNavigator(&navigator);

    TNoteEditor* form = Open(a);
    EXPECT_FALSE(form->actViewFirstRecord->isEnabled());
    EXPECT_FALSE(form->actViewPriorRecord->isEnabled());
    EXPECT_TRUE(form->actViewNextRecord->isEnabled());
    EXPECT_TRUE(form->actViewLastRecord->isEnabled());

    form->actViewNextRecord->trigger();
    EXPECT_EQ(form->InfoID(), b);
    form->actViewLastRecord->trigger();
    EXPECT_EQ(form->InfoID(), c);
    EXPECT_FALSE(form->actViewNextRecord->isEnabled());

    // An unsaved change asks first; Cancel stays.
    form->Edit->Type(QStringLiteral("C changed"));
    // Moving to another record must first settle the change; after Cancel the window still shows c
    // and its edit.
    Answers = {mrCancel};
    form->actViewFirstRecord->trigger();
    EXPECT_EQ(form->InfoID(), c);

    // Another kind's page: all four off, also after the list says it changed.
    navigator.TypeID = TTask::InfoClass()->InfoTypeID();
    navigator.Changed();
    for (QAction* action : {form->actViewFirstRecord, form->actViewPriorRecord, form->actViewNextRecord,
                            form->actViewLastRecord})
        EXPECT_FALSE(action->isEnabled());

    // The edit made above is still unsaved, so closing asks; No drops it.
    Answers = {mrNo};
    form->close();
    TEditInfoFormRegistry::Sole()->CloseAll();
    FlushDeletes();
    // Checked once the windows are freed: a listener left behind would point to a deleted editor.
    EXPECT_TRUE(navigator.Listeners.isEmpty());
    SetInfoRecordNavigator(before);
}

TEST_F(EditInfoBaseFrmTest, OptionsOpenTheKindsOptionsPageAndHelpTheEditorsTopic)
{
    using TContactEditor = TTestEditor<TContact>;
    TEditInfoBaseForm::RegisterEditInfoForm(TContact::InfoClass(), [] { return MakeEditInfoForm<TContactEditor>(); });
    const int32_t id = NewRecord(TContact::InfoClass(), QStringLiteral("Ann"));
    TEditInfoBaseForm* editor = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id));
    ASSERT_NE(editor, nullptr);
    auto* options = editor->findChild<QAction*>(QStringLiteral("actToolsOptions"));
    auto* help = editor->findChild<QAction*>(QStringLiteral("actHelpContents"));
    ASSERT_TRUE(options && help);

    // the options dialog over the editor, on the contacts' page (the pages as
    // the program registers them)
    QList<TOptionsSubType> registered;
    // Registers just the pages that are missing and remembers them, so that pages registered
    // elsewhere are not removed at the end.
    if (!TOptionsFrameRegistry::IsRegistered(TOptionsSubType::ostGeneral)) {
        TOptionsFrameRegistry::RegisterOptionsFrame<TGeneralOptionsFrame>(TOptionsSubType::ostGeneral);
        registered << TOptionsSubType::ostGeneral;
    }
    if (!TOptionsFrameRegistry::IsRegistered(TOptionsSubType::ostContact)) {
        TOptionsFrameRegistry::RegisterOptionsFrame<TContactOptionsFrame>(TOptionsSubType::ostContact);
        registered << TOptionsSubType::ostContact;
    }
    std::optional<TOptionsSubType> page;
    QWidget* owner = nullptr;
    // Called while the options dialog is being shown, from within options->trigger(). It reads the
    // selected page and the parent while the dialog exists, then ends it with Cancel. Other
    // dialogs are declined.
    FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto* form = dynamic_cast<TOptionsForm*>(&AForm);
        if (!form)
            return false;
        page = form->SelectedSubType();
        owner = form->parentWidget();
        AResult = mrCancel;
        return true;
    };
    options->trigger();
    // A null entry takes the page out again. It is done before the first ASSERT on the result,
    // since a failed ASSERT leaves the test at once.
    for (const TOptionsSubType subType : registered)
        TOptionsFrameRegistry::RegisterOptionsFrame(subType, nullptr);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, TOptionsSubType::ostContact);
    EXPECT_EQ(owner, editor);

    // Help (F1): without the help file the user is told so
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.first().Text.contains(QStringLiteral("CorvellanOrganizer.qch")));
    EXPECT_EQ(TqvHelpForm::GetForm(), nullptr);

    // with it, the help window at the contact editor's topic
    for (const QString& name : {QStringLiteral("CorvellanOrganizer.qch"), QStringLiteral("HelpInfo.ini")}) {
        // The two macros give the paths of the help files to copy. Written under the program's
        // English language folder, they are found by the second trigger.
        QFile source(name.endsWith(QStringLiteral(".qch")) ? QStringLiteral(PIM_HELP_FILE)
                                                           : QStringLiteral(PIM_HELP_INFO_FILE));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        WriteProgramFile(QStringLiteral("Language/English/") + name, source.readAll());
    }
    help->trigger();
    ASSERT_NE(TqvHelpForm::GetForm(), nullptr);
    EXPECT_EQ(TqvHelpForm::GetForm()->brwTopic()->source().fileName(), QStringLiteral("editor-contact.html"));
    // The help window is separate from the editors, so closing those would not free it for the
    // next test.
    TqvHelpForm::FreeForm();
}

TEST_F(EditInfoBaseFrmTest, ARecordKindWithoutContactsNeverShowsRelatedContacts)
{
    TEditInfoBaseForm::RegisterEditInfoForm(TPassword::InfoClass(),
                                            [] { return MakeEditInfoForm<TTestEditor<TPassword>>(); });
    TEditInfoBaseForm* password = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TPassword::InfoClass()));
    TEditInfoBaseForm* note = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TNote::InfoClass()));
    EXPECT_FALSE(password->actEditContact->isVisible());
    EXPECT_TRUE(note->actFileSave->isVisible());
    EXPECT_FALSE(note->actEditCopyTo->isEnabled());
    EXPECT_EQ(note->GetCheckOptions(), TDataCheckOptions{TDataCheckOption::dcoDataField});
}

TEST_F(EditInfoBaseFrmTest, OpeningAKindWithoutAnEditorRaises)
{
    // Makes sure that the kind has no editor, whatever SetUp has registered.
    TEditInfoBaseForm::UnRegisterEditInfoForm(TTask::InfoClass());
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForEdit(TTask::InfoClass(), 1)), EInvalidOperation);
    // The failed open must leave no half-made window in the list.
    EXPECT_EQ(FormCount(), 0);
}

TEST_F(EditInfoBaseFrmTest, TheCreatorMakesTheRegisteredEditorsInOrderAndLeavesThemPooled)
{
    TEditInfoBaseForm::UnRegisterEditInfoForm(TTask::InfoClass());
    // Registered before the event editor, yet the event editor is expected first: the creator
    // follows an order of its own, not that of registration. The note editor from SetUp is not
    // among those made.
    TEditInfoBaseForm::RegisterEditInfoForm(TContact::InfoClass(),
                                            [] { return MakeEditInfoForm<TTestEditor<TContact>>(); });
    TEditInfoBaseForm::RegisterEditInfoForm(TEvent::InfoClass(),
                                            [] { return MakeEditInfoForm<TTestEditor<TEvent>>(); });
    TEditInfoForms::StartFormsCreator();
    // Nothing is made before the queued start runs.
    EXPECT_TRUE(Made().isEmpty());
    ASSERT_TRUE(WaitFor([] { return TEditInfoFormsCreatorThread::Sole()->Finished(); }));
    EXPECT_EQ(Made(), (QStringList{QStringLiteral("TEvent"), QStringLiteral("TContact")}));
    // Made() logs the test editors alone; this count shows that no other window was built either.
    ASSERT_EQ(FormCount(), 2);
    for (TEditInfoBaseForm* form : TEditInfoFormPool::Forms()) {
        EXPECT_TRUE(form->Hided());
        EXPECT_FALSE(form->isVisible());
    }
    // Once per run.
    TEditInfoForms::StartFormsCreator();
    QCoreApplication::processEvents();
    EXPECT_EQ(Made().size(), 2);
}

TEST_F(EditInfoBaseFrmTest, StoppingTheCreatorFirstMakesNothingMore)
{
    TEditInfoBaseForm::RegisterEditInfoForm(TEvent::InfoClass(),
                                            [] { return MakeEditInfoForm<TTestEditor<TEvent>>(); });
    // A second kind, so that something is still left to make when the creator is stopped after the
    // first.
    TEditInfoBaseForm::RegisterEditInfoForm(TTask::InfoClass(), [] { return MakeEditInfoForm<TTestEditor<TTask>>(); });
    TEditInfoForms::StartFormsCreator();
    ASSERT_TRUE(WaitFor([] { return !Made().isEmpty(); }));
    TEditInfoForms::StopFormsCreator();
    // A copy, since Made() returns the live list and would otherwise be compared with itself.
    const QStringList made = Made();
    // A timer due after the creator's next step: once it fired, that step
    // would have run too.
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::PreciseTimer);
    later.start(TEditInfoFormsCreatorThread::StepMs * 3);
    // A single-shot timer becomes inactive when it fires, so this waits until three step times
    // have passed.
    ASSERT_TRUE(WaitFor([&] { return !later.isActive(); }));
    EXPECT_EQ(Made(), made);
    EXPECT_EQ(made, QStringList{QStringLiteral("TEvent")});
}

} // namespace

// ----- A file shared by several users

#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "ReportedErrors.h"
#include "XoMultiLang.h"
#include "UserRightsRecord.h"
#include "UserRights.h"
#include "qvDataCheckerUI.h"

namespace {

// The checker's widget side that records its information boxes.
class TRecordingCheckerUI : public TqvDataCheckerUI {
public:
    // Takes the place of the box and just keeps the text, so no answer is needed and the test can
    // compare the messages.
    void ShowInfo(const QString& AMessage) override { Infos.append(AMessage); }
    QStringList Infos;
};

// Fixture for a file opened by several users, with ALICE as the user of the program. Changes by
// others come through the administrator's statements or a second connection.
class EditInfoBaseFrmSharedFileTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterEditorsUIUnits();
        TEditInfoBaseForm::RegisterEditInfoForm(TNote::InfoClass(), [] { return MakeEditInfoForm<TNoteEditor>(); });
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Questions.append(ARequest);
            AResult = Answers.isEmpty() ? mrCancel : Answers.takeFirst();
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FUI = std::make_shared<TRecordingCheckerUI>();
        // Set returns the widget side that was in use; TearDown puts it back.
        FPreviousUI = TqvDataFrameworkUI::Set(FUI);
        // The rights are written before the login; the read-only test keeps to the same order.
        SetRights(TUserRightsRecord::DefaultCommonUserRights());
        LoginAs(QStringLiteral("ALICE"));
    }
    // The windows go first, because they hold records of the open file; the record units are
    // unregistered after the file is closed.
    void TearDown() override
    {
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        TEditInfoBaseForm::UnRegisterEditInfoForm(TNote::InfoClass());
        UnregisterEditorsUIUnits();
        TqvDataFrameworkUI::Set(FPreviousUI);
        FScoped.reset();
        // A test may have closed the file itself, so it is closed only if still open.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    void SetRights(uint32_t ARights)
    {
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID IN (2, 3)").arg(ARights)});
    }
    // Stores a new note without an editor and returns its key, read after Save. Edit mode has to
    // be entered before the name is set.
    static int32_t SaveNote(const QString& AName)
    {
        TDomainObjectPtr<> note = TNote::ClassType()->Create(NullID, false);
        note->EnsureEditMode();
        note->SetName(AName);
        note->Save();
        return note->Key();
    }
    static TNoteEditor* Open(int32_t AID)
    {
        return AsNoteEditor(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), AID)));
    }

    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    std::shared_ptr<TRecordingCheckerUI> FUI;
    std::shared_ptr<IqvDataFrameworkUI> FPreviousUI;
    QList<TModalResult> Answers;
    QList<TqvMessageBoxRequest> Questions;
};

TEST_F(EditInfoBaseFrmSharedFileTest, ARecordTheOtherUserDeletedIsNotSavedAndTheWindowKeepsTheEdits)
{
    // The rest of the test is about a file in network mode, so it stops here otherwise.
    ASSERT_TRUE(DBFile().NetworkMode());
    const int32_t id = SaveNote(QStringLiteral("Alice's note"));
    TNoteEditor* form = Open(id);
    ASSERT_NE(form, nullptr);
    form->Edit->Type(QStringLiteral("Edited"));
    // Goes past the editor's own program, so the open window learns of the deletion only when it
    // tries to save.
    AdminExec({QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                   .arg(TNote::ClassType()->GetPhysicalTableName(), TNote::ClassType()->GetKeyFieldName())
                   .arg(id)});

    form->actFileSaveAndClose->trigger();
    EXPECT_EQ(FUI->Infos, QStringList{QStringLiteral("This item has been deleted by other user.")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Edited"));

    // Save and New does not drop the edits for a new record either.
    form->actFileSaveAndNew->trigger();
    // The key is still that of the deleted note: the save failed, so the window did not go on to a
    // new record.
    EXPECT_EQ(form->InfoID(), id);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Edited"));

    // Yes in the close question keeps the window; No drops the edits.
    Answers = {mrYes};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    Answers = {mrNo};
    EXPECT_TRUE(form->close());
}

// While another user's save of the record is under way, the editor's save is
// refused in the program's words; the window stays open with the edits, and
// saving again once the other save is over stores them.
TEST_F(EditInfoBaseFrmSharedFileTest, ASaveRefusedWhileAnotherUserSavesTheRecordKeepsTheEditsForTheNextSave)
{
    const int32_t id = SaveNote(QStringLiteral("Alice's note"));
    TNoteEditor* form = Open(id);
    ASSERT_NE(form, nullptr);
    form->Edit->Type(QStringLiteral("Edited"));
    // BOB's program is saving the note: its row is written, not yet committed.
    std::unique_ptr<TqvFIBConnection> bob = Attach(QStringLiteral("BOB"));
    bob->BeginTrans();
    // Sets the key to itself: no value changes, but the row now belongs to BOB's open transaction
    // until that ends.
    bob->ExecuteNonQuery(QStringLiteral("UPDATE V_Note SET C_ID = C_ID WHERE C_ID = %1").arg(id));
    // The two actions run one after the other on the same window, so the second also shows that
    // the first refusal left the edits ready to be saved.
    for (QAction* save : {form->actFileSave, form->actFileSaveAndClose}) {
        SCOPED_TRACE(save->objectName().toStdString());
        // Made anew in each pass, so the comparison expects exactly one message for each save.
        TReportedErrors reported;
        save->trigger();
        EXPECT_EQ(reported.Messages, QStringList{TXoRSStore::Sole()->RecordSavedByAnotherUser()});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Edit->text(), QStringLiteral("Edited"));
    }
    // Ends the other save without a change, after which the row can be written again.
    bob->RollbackTrans();
    bob->Close();

    {
        TReportedErrors reported;
        form->actFileSave->trigger();
        EXPECT_TRUE(reported.Messages.isEmpty()) << reported.Messages.join(QLatin1Char('\n')).toStdString();
    }
    const QString title = TNote::ClassType()->GetNameFieldName();
    // Read over the administrator's connection and not from the window's record, so it shows what
    // has reached the file.
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                              .arg(title, TNote::ClassType()->GetPhysicalTableName())
                              .arg(id))
                  .toString(),
              QStringLiteral("Edited"));
    // Nothing is queued in Answers, so a question would be answered with Cancel and the close
    // would fail. Success shows that no edit was left unsaved.
    EXPECT_TRUE(form->close());
}

TEST_F(EditInfoBaseFrmSharedFileTest, AReadOnlyUserGetsNoNewEditorAndReadOnlyRecords)
{
    const int32_t id = SaveNote(QStringLiteral("Kept"));
    // The file is closed before the rights change and the user logs in again after it, so the new
    // session starts with the reduced rights.
    DBFile().Close({}, false, false);
    SetRights(TUserRightsRecord::BasicRightsValue());
    LoginAs(QStringLiteral("ALICE"));
    ASSERT_FALSE(TUserRights::CanEditData());

    // No window and no exception: a caller that asks for a new record must be ready for null.
    EXPECT_EQ(TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TNote::InfoClass())), nullptr);
    EXPECT_TRUE(TEditInfoFormPool::Forms().isEmpty());

    TNoteEditor* form = Open(id);
    ASSERT_NE(form, nullptr);
    // Lets updates that are still queued for the actions and the toolbar run before they are
    // looked at.
    QCoreApplication::processEvents();
    for (QAction* action : {form->actFileSaveAndClose, form->actFileSaveAndNew, form->actFileSave, form->actEditFolder,
                            form->actEditCategory, form->actEditContact, form->actEditCopyTo, form->actFileDelete,
                            form->siEditPriority->menuAction()}) {
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
        // nor on the toolbar
        QWidget* button = form->tbMain()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        // Asks whether the button would show within its toolbar, whatever the state of the window
        // around it.
        EXPECT_FALSE(button->isVisibleTo(form->tbMain())) << action->objectName().toStdString();
    }
    // The counter-check: a toolbar with all its buttons hidden would pass the loop above, but not
    // this line.
    EXPECT_TRUE(form->tbMain()->widgetForAction(form->actHelpContents)->isVisibleTo(form->tbMain()));
    // The field itself refuses changes, so the limit does not rest on the hidden actions alone.
    EXPECT_TRUE(form->InfoObject()->DataHolder()->DataSet()->FieldByName(TNote::ClassType()->GetNameFieldName()).ReadOnly());
    // Closing never asks.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Questions.isEmpty());
}

} // namespace

TEST_F(EditInfoBaseFrmTest, TheFileMenuShowsTheShortcutsOfSaveAndCloseAndSave)
{
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TNote::InfoClass()));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->actFileSaveAndClose->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(form->actFileSave->shortcut(), QKeySequence(QKeySequence::Save));
    // Several editors can be open at once, each with its own action for the same keys. Bound to
    // the window, Alt+S reaches the active editor's action alone.
    EXPECT_EQ(form->actFileSaveAndClose->shortcutContext(), Qt::WindowShortcut);
}
