// The category dialogs, the related-contacts picker and the priority menu on
// the fixture data file, worked through the dialog answerer.

#include "Contact.h"
#include "EditInfoBaseFrm.h"
#include "EditorsUIRegistration.h"
#include "Event.h"
#include "EventItem.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "FileOptions.h"
#include "FolderUtilsUI.h"
#include "InfoPickerForms.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "InfoTypes.h"
#include "Folder.h"
#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"
#include "Note.h"
#include "PriorityMenuManager.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "qvCxGrid.h"
#include "qvBusyFrm.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the category dialogs, the contacts picker and the priority menu without a user, by
// answering each modal form from a queue of steps. A test queues a step, calls the dialog's
// Execute, and the answerer hands the form to that step, which fills fields and clicks buttons.
// Results are then compared in two places: the object in memory, and a fresh copy loaded by key,
// which shows what was saved. Two fixtures share this scheme: one works the queue on the
// single-user file, the other cancels any dialog and collects messages to test missing rights.
TDomainObjectPtr<TInfoObject> Load(TInfoClass AInfoClass, int32_t AID)
{
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AID, true);
    // The untyped pointer gives up the object as the typed one takes it, so just one of them owns
    // it. The cast has no run-time check, which means AInfoClass must be a class whose objects
    // derive from TInfoObject.
    return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
}

// Counts the saves of one record class while it lives.
class TSaveCounter : public IDomainObserver {
public:
    explicit TSaveCounter(TDomainClass AClass) : FClass(AClass)
    {
        // Registration covers the given class only, so saves of other record classes do not reach
        // the counter.
        TDomainNotificationMgr::Sole()->UpdateNotification(this, FClass);
    }
    // The false undoes the registration made in the constructor. It must happen before the object
    // goes, or the manager would keep a pointer to a dead observer.
    ~TSaveCounter() override { TDomainNotificationMgr::Sole()->UpdateNotification(this, FClass, false); }
    void DomainInserted(TDomainObject*) override {}
    // Only updates count. A record that is inserted while the counter lives leaves Count as it
    // was.
    void DomainUpdated(TDomainObject*) override { ++Count; }
    void DomainDeleted(TDomainObject*) override {}
    int Count = 0;

private:
    TDomainClass FClass;
};

// Each modal form takes one step from the front of FormSteps, and each message box one answer from
// the front of MessageAnswers. Texts and form names are logged in Messages and Dialogs, so a test
// can check what was asked and in which order.
class RecordPickersTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages.append(ARequest.Text);
            // With no answer queued the reply is No, so a test that wants a deletion to go through
            // has to queue mrYes for it.
            AResult = MessageAnswers.isEmpty() ? mrNo : MessageAnswers.takeFirst();
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            // The wait window is counted apart: it is not logged in Dialogs and uses up no step.
            // Its timer interval of 0 makes the timer fire as soon as events are processed, so the
            // tests do not wait for it.
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm)) {
                busy->tmr()->setInterval(0);
                ++BusyBoxes;
                return false;
            }
            Dialogs.append(AForm.objectName());
            // The result starts at 0 so that a step can tell whether a click closed the form. If
            // it is still 0 afterwards, which is also what a rejected QDialog holds, the form
            // counts as cancelled.
            AForm.setResult(0);
            // The step leaves the queue before it runs. A dialog opened from inside it therefore
            // takes the next step and not the same one again.
            if (!FormSteps.isEmpty())
                FormSteps.takeFirst()(AForm);
            AResult = AForm.result() == 0 ? mrCancel : AForm.result();
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        TEditInfoFormRegistry::Sole()->CloseAll();
        // Objects released with deleteLater go only when their deferred-delete event is handled.
        // It is forced here, while the editor units are still registered and the answerer is still
        // in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    // The shared category list of the file, written through.
    static void SetSharedCategories(const QStringList& ACategories)
    {
        TGlobalFileOptions::Sole()->SetCategoryArray(ACategories);
        TGlobalFileOptions::Sole()->Save(false);
    }
    static QStringList SharedCategories() { return TGlobalFileOptions::Sole()->CategoryArray(); }
    // Loads a new object each time, so the answer is what the file holds and not what a test has
    // changed in its own copy.
    static QString StoredCategories(int32_t ANoteID) { return Load(TNote::InfoClass(), ANoteID)->Categories(); }
    static int32_t NoteWithCategories(const QString& AName, const QString& ACategories)
    {
        // The note is created and saved first, then loaded again for its categories, so this
        // helper saves twice. Put a save counter after the call, not around it.
        const int32_t id = NewNote(AName);
        TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), id);
        note->EnsureEditMode();
        note->SetCategories(ACategories);
        note->Save();
        return id;
    }
    static QStringList Items(QListWidget* AList)
    {
        QStringList result;
        // A ticked entry gets a plus sign: "Work" with its box checked becomes "Work+". One list
        // comparison thus covers names, order and ticks.
        for (int i = 0; i < AList->count(); ++i)
            result << AList->item(i)->text() +
                          (AList->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
        return result;
    }
    // All contacts of the file, by key, as the picker's all-records node lists them.
    static TIntegerDynArray AllContactIDs()
    {
        // The form is built but not executed, so it needs no step and leaves no entry in Dialogs.
        // The keys come in the picker's own order, which lets tests compare whole lists and pick
        // contacts by position.
        std::unique_ptr<TSelectContactsForm> form(
            TqvBaseForm::Create<TSelectContactsForm>(nullptr, TNote::InfoClass(), TIntegerDynArray{}));
        return form->LeftIDs();
    }

    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    QList<TModalResult> MessageAnswers;
    QStringList Messages;
    QStringList Dialogs;
    // Filled before the call that opens the dialog, since Execute does not return until the step
    // has run. A step may itself add steps for dialogs it is about to open.
    QList<std::function<void(QDialog&)>> FormSteps;
    int BusyBoxes = 0;
};

// ---------------------------------------------------------------------------------------------
// Categories

TEST(CategoryNames, AreTrimmedAndLoseControlCharactersAndCommas)
{
    // Commas and control characters are dropped, not replaced, so " a,b " gives "ab", while the
    // space inside "two words" stays. In ", x" the space reaches the front only once the comma is
    // gone, so the result has to be trimmed after the removal. The control-character case is split
    // into two literals because a hex escape takes every hex digit that follows, and the "b" would
    // become part of it.
    const struct {
        const char* Typed;
        const char* Clean;
    } cases[] = {
        {" a,b ", "ab"},
        {"Work", "Work"},
        {"\tHome\n", "Home"},
        {", x", "x"},
        {"a\x01"
         "b",
         "ab"},
        {" , ", ""},
        {"", ""},
        {"two words", "two words"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanCategoryName(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Clean)) << c.Typed;
}

TEST_F(RecordPickersTest, RenamingACategoryCountsOnlyARealChange)
{
    // The typed name is cleaned before it is compared. " wo,rk " becomes "work", equal to the old
    // name, so OK returns false, whereas "Work" differs in case alone and counts as a change.
    const struct {
        const char* Old;
        const char* Typed;
        bool Changed;
        const char* Result;
    } cases[] = {
        {"work", "Work", true, "Work"},
        {"work", "work", false, "work"},
        {"work", " wo,rk ", false, "work"},
        {"work", "  Job\t", true, "Job"},
    };
    for (const auto& c : cases) {
        FormSteps.append([&c](QDialog& AForm) {
            auto& form = static_cast<TEditCategoryForm&>(AForm);
            EXPECT_EQ(form.stOldName()->text(), QString::fromUtf8(c.Old));
            EXPECT_TRUE(form.edtNewName()->text().isEmpty());
            form.edtNewName()->setText(QString::fromUtf8(c.Typed));
            form.btnOK()->click();
        });
        QString name = QString::fromUtf8(c.Old);
        // The name goes in as the old one and comes out as the cleaned new one. Where nothing
        // changed it must come back as it was.
        EXPECT_EQ(TEditCategoryForm::Execute(name, nullptr), c.Changed) << c.Typed;
        EXPECT_EQ(name, QString::fromUtf8(c.Result)) << c.Typed;
    }
}

TEST_F(RecordPickersTest, AnEmptyNewNameIsRefusedAndTheDialogStays)
{
    FormSteps.append([this](QDialog& AForm) {
        auto& form = static_cast<TEditCategoryForm&>(AForm);
        // After cleaning, a space, a comma and a tab leave nothing, so this text counts as empty
        // although the field is not.
        form.edtNewName()->setText(QStringLiteral(" ,\t"));
        form.btnOK()->click();
        // The result is still the 0 set by the answerer, which shows that OK did not close the
        // form. The same form can then be given a proper name and accepted.
        EXPECT_EQ(form.result(), 0);
        EXPECT_TRUE(form.edtNewName()->text().isEmpty());
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages.first(), QStringLiteral("Name cannot be empty!"));
        form.edtNewName()->setText(QStringLiteral("Job"));
        form.btnOK()->click();
    });
    QString name = QStringLiteral("work");
    EXPECT_TRUE(TEditCategoryForm::Execute(name, nullptr));
    EXPECT_EQ(name, QStringLiteral("Job"));
}

TEST_F(RecordPickersTest, TheRecordsDialogListsTheSharedListThenItsOwnAndOKWritesTheTickedInListOrder)
{
    // "Home" is in the shared list twice but is expected once in the dialog. "Old" is on the
    // record only, so it follows the shared names.
    SetSharedCategories({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Home")});
    const int32_t id = NoteWithCategories(QStringLiteral("categorised"), QStringLiteral("Work, Old"));
    // The cancelled pass comes first and the note is loaded anew in each pass. Since neither pass
    // saves the record, both start from "Work, Old".
    for (const bool ok : {false, true}) {
        TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), id);
        FormSteps.append([ok](QDialog& AForm) {
            auto& form = static_cast<TSelectCategoriesForm&>(AForm);
            EXPECT_EQ(Items(form.lbCategories()),
                      (QStringList{QStringLiteral("Home"), QStringLiteral("Work+"), QStringLiteral("Old+")}));
            EXPECT_EQ(form.mmSelectedCategories()->toPlainText(), QStringLiteral("Work, Old"));
            form.SetChecked(QStringLiteral("Home"), true);
            form.SetChecked(QStringLiteral("Work"), false);
            // "Home" was ticked last yet comes first, because the text follows the order of the
            // list and not the order of ticking.
            EXPECT_EQ(form.mmSelectedCategories()->toPlainText(), QStringLiteral("Home, Old"));
            (ok ? form.btnOK() : form.btnCancel())->click();
        });
        EXPECT_EQ(TSelectCategoriesForm::Execute(note.get(), nullptr), ok);
        EXPECT_EQ(note->Categories(), ok ? QStringLiteral("Home, Old") : QStringLiteral("Work, Old"));
        // the dialog changes the record in memory only
        EXPECT_EQ(StoredCategories(id), QStringLiteral("Work, Old"));
    }
}

TEST_F(RecordPickersTest, TheManagerRecordsAddsEditsAndDeletesAndOKWritesTheSharedList)
{
    SetSharedCategories({QStringLiteral("Home"), QStringLiteral("work"), QStringLiteral("Misc")});
    // Cancel runs first and must leave the shared list alone, so that the OK pass starts from the
    // same three names.
    for (const bool ok : {false, true}) {
        // One Yes is enough for the single deletion below. If another action asked a question
        // first, it would use up this answer and the deletion would get No.
        MessageAnswers = {mrYes};
        FormSteps.append([this](QDialog& AForm) {
            auto& form = static_cast<TCategoryManagerForm&>(AForm);
            EXPECT_FALSE(form.actAdd()->isEnabled());
            EXPECT_FALSE(form.actEdit()->isEnabled());
            form.edtNewCategory()->setText(QStringLiteral(" a,b "));
            EXPECT_TRUE(form.actAdd()->isEnabled());
            form.btnAdd()->click();
            EXPECT_EQ(form.SelectedCategory(), QStringLiteral("ab"));
            // an existing name is selected and nothing recorded
            form.edtNewCategory()->setText(QStringLiteral("Home"));
            form.btnAdd()->click();
            EXPECT_EQ(form.SelectedCategory(), QStringLiteral("Home"));
            EXPECT_EQ(form.Added(), QStringList{QStringLiteral("ab")});
            // "work" renamed "Work"
            FormSteps.prepend([](QDialog& AEdit) {
                // This step belongs to the rename dialog that the Edit button opens. It has to be
                // queued before the click, because the click does not return until that dialog has
                // closed.
                auto& edit = static_cast<TEditCategoryForm&>(AEdit);
                edit.edtNewName()->setText(QStringLiteral("Work"));
                edit.btnOK()->click();
            });
            form.SelectCategory(QStringLiteral("work"));
            form.btnEdit()->click();
            EXPECT_EQ(form.SelectedCategory(), QStringLiteral("Work"));
            // the added "ab" deleted again, after the question
            form.SelectCategory(QStringLiteral("ab"));
            form.btnDelete()->click();
            ASSERT_FALSE(Messages.isEmpty());
            EXPECT_EQ(Messages.last(), QStringLiteral("Are you sure you want to delete 'ab'?"));
            // A rename is recorded as two changes, "work" deleted and "Work" added. The new "ab"
            // that was deleted again leaves the added names but still appears among the deleted
            // ones.
            EXPECT_EQ(form.Added(), QStringList{QStringLiteral("Work")});
            EXPECT_EQ(form.Deleted(), (QStringList{QStringLiteral("work"), QStringLiteral("ab")}));
            EXPECT_EQ(form.Categories(),
                      (QStringList{QStringLiteral("Home"), QStringLiteral("Misc"), QStringLiteral("Work")}));
        });
        FormSteps.append([ok](QDialog& AForm) {
            auto& form = static_cast<TCategoryManagerForm&>(AForm);
            (ok ? form.btnOK() : form.btnCancel())->click();
        });
        // the first step works the dialog, the second closes it
        const auto work = FormSteps.takeFirst();
        const auto close = FormSteps.takeFirst();
        // A dialog takes just one step, so the two are joined. Left apart, the closing step would
        // stay in the queue for the next dialog, and the manager would end without a button being
        // clicked.
        FormSteps.append([work, close](QDialog& AForm) {
            work(AForm);
            close(AForm);
        });
        EXPECT_EQ(TCategoryManagerForm::Execute(nullptr), ok);
        EXPECT_EQ(SharedCategories(),
                  ok ? (QStringList{QStringLiteral("Home"), QStringLiteral("Misc"), QStringLiteral("Work")})
                     : (QStringList{QStringLiteral("Home"), QStringLiteral("work"), QStringLiteral("Misc")}));
    }
}

TEST_F(RecordPickersTest, ACategoryDeletedInTheManagerStaysTickedOnTheRecordThatHasIt)
{
    SetSharedCategories({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Misc")});
    const int32_t id = NoteWithCategories(QStringLiteral("kept"), QStringLiteral("Work"));
    TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), id);
    // One answer for each of the two deletions made in the manager.
    MessageAnswers = {mrYes, mrYes};
    FormSteps.append([this](QDialog& AForm) {
        auto& form = static_cast<TSelectCategoriesForm&>(AForm);
        // isVisibleTo asks whether the button would show if the form did, so the check holds even
        // when the form itself is not on the screen.
        EXPECT_TRUE(form.btnCategoryManager()->isVisibleTo(&form));
        // The queue is empty at this point, so the manager opened by the click further down takes
        // this step.
        FormSteps.append([](QDialog& AManager) {
            auto& manager = static_cast<TCategoryManagerForm&>(AManager);
            for (const char* name : {"Work", "Misc"}) {
                manager.SelectCategory(QString::fromUtf8(name));
                manager.btnDelete()->click();
            }
            manager.edtNewCategory()->setText(QStringLiteral("New"));
            manager.btnAdd()->click();
            manager.btnOK()->click();
        });
        form.btnCategoryManager()->click();
        // The list is rebuilt when the manager closes. "Misc" is gone and "New" has arrived
        // without a tick, while "Work" is kept because the record still has it, though the shared
        // list no longer does.
        EXPECT_EQ(Items(form.lbCategories()),
                  (QStringList{QStringLiteral("Home"), QStringLiteral("Work+"), QStringLiteral("New")}));
        form.btnOK()->click();
    });
    EXPECT_TRUE(TSelectCategoriesForm::Execute(note.get(), nullptr));
    EXPECT_EQ(note->Categories(), QStringLiteral("Work"));
    EXPECT_EQ(SharedCategories(), (QStringList{QStringLiteral("Home"), QStringLiteral("New")}));
    // Names are logged when a form opens, so the outer dialog comes before the manager opened from
    // it.
    EXPECT_EQ(Dialogs, (QStringList{QStringLiteral("SelectCategoriesForm"), QStringLiteral("CategoryManagerForm")}));
}

// ---------------------------------------------------------------------------------------------
// Related contacts

TEST_F(RecordPickersTest, AContactNeverBecomesItsOwnRelatedContactAndADoublePickAddsOnce)
{
    const TIntegerDynArray all = AllContactIDs();
    ASSERT_GE(all.size(), 3);
    const int32_t self = all.at(0);
    TDomainObjectPtr<TInfoObject> contact = Load(TContact::InfoClass(), self);
    // The expected list below is every contact but this one, which is right only if the contact
    // starts with no related contacts.
    ASSERT_EQ(contact->Contacts()->Count(), 0);
    FormSteps.append([&](QDialog& AForm) {
        auto& form = static_cast<TSelectContactsForm&>(AForm);
        EXPECT_TRUE(form.SelectedIDs().isEmpty());
        EXPECT_FALSE(form.actSelect()->isEnabled());
        // The selection includes the contact itself. The picker lets it through to the right-hand
        // list, and it is left out only when OK writes the result.
        form.SelectInLeftList(all);
        EXPECT_TRUE(form.actSelect()->isEnabled());
        form.actSelect()->trigger();
        // This contact is already on the right after the first pick. The comparison with the full
        // list fails if it is added a second time.
        form.SelectInLeftList({all.at(1)});
        form.actSelect()->trigger();
        EXPECT_EQ(form.SelectedIDs(), all);
        form.btnOK()->click();
    });
    EXPECT_TRUE(TSelectContactsForm::Execute(contact.get(), nullptr));
    TIntegerDynArray expected = all;
    expected.removeAll(self);
    EXPECT_EQ(contact->Contacts()->IDs(), expected);
    // in memory only until the record is saved
    EXPECT_EQ(Load(TContact::InfoClass(), self)->Contacts()->Count(), 0);
}

TEST_F(RecordPickersTest, SeveralRecordsStartWithTheFirstsContactsAndAllGetTheChosenList)
{
    const TIntegerDynArray all = AllContactIDs();
    ASSERT_GE(all.size(), 3);
    const int32_t first = NewNote(QStringLiteral("first"));
    const int32_t second = NewNote(QStringLiteral("second"));
    {
        // The two notes start with different contacts, so the test can tell whose list the dialog
        // opens with and whether the other's is replaced.
        TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), first);
        note->Contacts()->Add(all.at(0), QStringLiteral("x"));
        note->Save();
        note = Load(TNote::InfoClass(), second);
        note->Contacts()->Add(all.at(2), QStringLiteral("y"));
        note->Save();
    }
    FormSteps.append([&](QDialog& AForm) {
        auto& form = static_cast<TSelectContactsForm&>(AForm);
        // Only the first note's contact is offered. The second note's own contact, all.at(2), does
        // not appear and is lost when the chosen list is written to both.
        EXPECT_EQ(form.SelectedIDs(), TIntegerDynArray{all.at(0)});
        form.SelectInLeftList({all.at(1)});
        form.actSelect()->trigger();
        form.btnOK()->click();
    });
    // Unlike the call for a single record object, this one takes keys and saves, so the check
    // loads both notes from the file.
    EXPECT_TRUE(TSelectContactsForm::Execute(TNote::InfoClass(), {first, second}, nullptr));
    for (int32_t id : {first, second}) {
        TIntegerDynArray ids = Load(TNote::InfoClass(), id)->Contacts()->IDs();
        // Both sides are sorted because the test is about which contacts each note has, not about
        // their order.
        std::sort(ids.begin(), ids.end());
        TIntegerDynArray expected{all.at(0), all.at(1)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << id;
    }
    // the lists reach the same picker
    FormSteps.append([](QDialog& AForm) { static_cast<TSelectContactsForm&>(AForm).btnCancel()->click(); });
    // The same two keys-and-class arguments go through the hook that the lists use. The result
    // must be false after Cancel, which shows that the hook passes on the dialog's answer.
    EXPECT_FALSE(TInfoPickerForms::SelectContactsForm().Execute(TNote::InfoClass(), {first}, nullptr));
}

TEST_F(RecordPickersTest, TheFilterSurvivesSwitchingGroupsAndUnselectTakesContactsOff)
{
    FormSteps.append([](QDialog& AForm) {
        auto& form = static_cast<TSelectContactsForm&>(AForm);
        // the groups: all contacts first, the default group and the fixture's visible groups
        EXPECT_TRUE(TFolderUtilsUI::IsAllInfosNode(form.tvFolders()->topLevelItem(0)));
        EXPECT_GT(form.tvFolders()->topLevelItemCount(), 2);
        const TIntegerDynArray all = form.LeftIDs();
        ASSERT_GE(all.size(), 3);
        const QString name = Load(TContact::InfoClass(), all.at(1))->Name();
        EXPECT_FALSE(form.actFilter()->isEnabled());
        // The spaces around the name must not matter: the filter still has to find exactly the one
        // contact.
        form.edtTextConditionText()->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
        EXPECT_TRUE(form.actFilter()->isEnabled());
        form.actFilter()->trigger();
        EXPECT_EQ(form.LeftIDs(), TIntegerDynArray{all.at(1)});
        EXPECT_TRUE(form.actCancelFilter()->isEnabled());
        // Goes to the second group and back to the first. The filter must still be applied on
        // return, without Filter being triggered again.
        form.ShowFolderNode(1);
        form.ShowFolderNode(0);
        EXPECT_EQ(form.LeftIDs(), TIntegerDynArray{all.at(1)});
        form.actCancelFilter()->trigger();
        EXPECT_EQ(form.LeftIDs(), all);
        EXPECT_FALSE(form.actCancelFilter()->isEnabled());
        form.SelectInLeftList({all.at(0), all.at(1)});
        form.actSelect()->trigger();
        // Takes off one of two chosen contacts, so the test shows that the other one stays.
        form.SelectInRightList({all.at(0)});
        EXPECT_TRUE(form.actUnSelect()->isEnabled());
        form.actUnSelect()->trigger();
        EXPECT_EQ(form.SelectedIDs(), TIntegerDynArray{all.at(1)});
        form.btnCancel()->click();
    });
    const int32_t id = NewNote(QStringLiteral("untouched"));
    // The step above has only been queued so far. It runs inside the Execute call below, which is
    // why the note can be made after it.
    TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), id);
    EXPECT_FALSE(TSelectContactsForm::Execute(note.get(), nullptr));
    EXPECT_EQ(note->Contacts()->Count(), 0);
    EXPECT_EQ(Dialogs, QStringList{QStringLiteral("SelectContactsForm")});
}

TEST_F(RecordPickersTest, WithOnlyTheDefaultContactGroupTheTreeShowsTheAllContactsNodeAlone)
{
    // every other contact group removed, sub-groups first
    const int32_t contactKind = TContact::InfoClass()->InfoTypeID();
    const int32_t defaultFolder = TInfoTypeMgr::Sole()->GetDefaultFolderID(contactKind);
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    // Descending keys put a sub-group ahead of its parent as long as it has the higher key, so
    // that a parent is not deleted before its children.
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT C_ID FROM %1 WHERE C_InfoTypeID = %2 ORDER BY C_ID DESC")
                                .arg(TFolder::ClassType()->GetTableName())
                                .arg(contactKind));
    // The keys are gathered before the first deletion, so that no row disappears while the reader
    // is still walking through them.
    TIntegerDynArray others;
    for (rows->First(); !rows->Eof(); rows->Next())
        if (const int32_t id = rows->FieldByName(QStringLiteral("C_ID")).AsInteger(); id != defaultFolder)
            others << id;
    ASSERT_FALSE(others.isEmpty());
    for (int32_t id : others)
        TFolder::Create(id, true)->Delete();
    std::unique_ptr<TSelectContactsForm> form(
        TqvBaseForm::Create<TSelectContactsForm>(nullptr, TNote::InfoClass(), TIntegerDynArray{}));
    ASSERT_EQ(form->tvFolders()->topLevelItemCount(), 1);
    EXPECT_TRUE(TFolderUtilsUI::IsAllInfosNode(form->tvFolders()->topLevelItem(0)));
    EXPECT_EQ(form->tvFolders()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(form->LeftIDs().size(), AllContactIDs().size());
}

// ---------------------------------------------------------------------------------------------
// Priorities

class TPriorityMenus {
public:
    explicit TPriorityMenus(const TGetSelectedInfoObjectsFunc& ASelection, bool AImmediatelySave = false)
    {
        FMenu = std::make_unique<QMenu>();
        FManager = new TPriorityMenuManager({FMenu.get()}, ASelection, AImmediatelySave);
    }
    QMenu* Menu() const { return FMenu.get(); }
    // Emits the signal by hand. The ticks are refreshed as if the menu had opened, without a popup
    // that would wait for the user.
    void Open() { emit FMenu->aboutToShow(); }
    void LanguageChanged() { FManager->AppLanguageChanged(); }
    // Relies on the menu holding one action per priority in the order of the enum. Lowest is at 0,
    // High at 3 and Highest at 4, so a separator or a reordering would make this pick the wrong
    // one.
    void Pick(TXoPriority APriority) { FMenu->actions().at(static_cast<int>(APriority))->trigger(); }
    QList<bool> Checks() const
    {
        QList<bool> result;
        for (QAction* action : FMenu->actions())
            result << action->isChecked();
        return result;
    }

private:
    std::unique_ptr<QMenu> FMenu;
    TPriorityMenuManager* FManager;
};

TEST_F(RecordPickersTest, ThePriorityMenuTicksTheFirstRecordsPriorityAndSavesOnlyWhatChanges)
{
    TIntegerDynArray ids;
    for (const char* name : {"p1", "p2", "p3"})
        ids << NewNote(QString::fromUtf8(name));
    {
        // Only the first note gets High. The tick at position 3 then proves that the menu follows
        // the first record of the selection and not the others.
        TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), ids.at(0));
        note->EnsureEditMode();
        note->SetPriority(TXoPriority::xopHigh);
        note->Save();
    }
    TPriorityMenus menus([&](bool) {
        TSelectedInfoObjects selected;
        selected.InfoClass = TNote::InfoClass();
        selected.IDs = ids;
        return selected;
    });
    ASSERT_EQ(menus.Menu()->actions().size(), 5);
    EXPECT_EQ(menus.Menu()->actions().at(0)->text(), QStringLiteral("Lowest"));
    menus.Open();
    EXPECT_EQ(menus.Checks(), (QList<bool>{false, false, false, true, false}));

    // The rows build on one another, so their order matters. Picking High skips the first note and
    // saves 2, a second High saves 0, and Lowest differs for all three and saves 3.
    const struct {
        TXoPriority Picked;
        int Saves;
    } cases[] = {
        {TXoPriority::xopHigh, 2}, // the first has it already
        {TXoPriority::xopHigh, 0}, // all have it now
        {TXoPriority::xopLowest, 3},
    };
    for (const auto& c : cases) {
        // A new counter for each pick, so its count starts at 0 and does not include the notes'
        // creation.
        TSaveCounter saves(TNote::ClassType());
        menus.Pick(c.Picked);
        EXPECT_EQ(saves.Count, c.Saves) << static_cast<int>(c.Picked);
        for (int32_t id : ids)
            EXPECT_EQ(Load(TNote::InfoClass(), id)->Priority(), c.Picked);
    }
    menus.Open();
    EXPECT_EQ(menus.Checks(), (QList<bool>{true, false, false, false, false}));
    EXPECT_EQ(BusyBoxes, 0);
    // a language switch builds the items again, once each
    menus.LanguageChanged();
    ASSERT_EQ(menus.Menu()->actions().size(), 5);
    EXPECT_EQ(menus.Menu()->actions().at(4)->text(), QStringLiteral("Highest"));
}

TEST_F(RecordPickersTest, TheWaitWindowShowsOnlyAboveTwentyRecords)
{
    TIntegerDynArray ids;
    // One note more than the limit, so that the same set serves both sides of it.
    for (int i = 0; i < 21; ++i)
        ids << NewNote(QStringLiteral("many %1").arg(i));
    // Exactly 20 records still show no wait window; the 21st brings it up once.
    const struct {
        int Count;
        int Boxes;
    } cases[] = {{20, 0}, {21, 1}};
    for (const auto& c : cases) {
        BusyBoxes = 0;
        TPriorityMenus menus([&](bool) {
            TSelectedInfoObjects selected;
            selected.InfoClass = TNote::InfoClass();
            selected.IDs = ids.mid(0, c.Count);
            return selected;
        });
        // The second pass needs another priority. With the same one, the 20 notes of the first
        // pass would have had nothing to change.
        TXoPriority picked = c.Count == 20 ? TXoPriority::xopLow : TXoPriority::xopHighest;
        menus.Pick(picked);
        EXPECT_EQ(BusyBoxes, c.Boxes) << c.Count;
        // Looks at the last selected note, index 19 or 20, to show that the run reached the end of
        // the selection.
        EXPECT_EQ(Load(TNote::InfoClass(), ids.at(c.Count - 1))->Priority(), picked);
    }
}

TEST_F(RecordPickersTest, AChangedOccurrenceShowsAndTakesItsOwnPriority)
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT C_ID FROM %1 ORDER BY C_ID").arg(TEvent::ClassType()->GetTableName()));
    rows->First();
    ASSERT_FALSE(rows->Eof());
    TDomainObjectPtr<TInfoObject> loaded =
        Load(TEvent::InfoClass(), rows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    auto* event = static_cast<TEvent*>(loaded.get());
    const TDateTime changed = EncodeDateTime(2026, 4, 1, 9, 0, 0, 0);
    const TDateTime plain = EncodeDateTime(2026, 4, 8, 9, 0, 0, 0);
    event->EnsureEditMode();
    // Series and occurrence get different priorities, so the tick shows which of the two the menu
    // has read.
    event->SetPriority(TXoPriority::xopNormal);
    TEventItem* item = event->EditSpecialItem(changed);
    item->EnsureEditMode();
    item->SetPriority(TXoPriority::xopLow);
    // The menu's time function captures this variable by reference. Assigning to it later moves
    // the selection to another occurrence without a new menu.
    TDateTime time = changed;
    auto menu = std::make_unique<QMenu>();
    new TPriorityMenuManager(
        {menu.get()},
        [&](bool) {
            TSelectedInfoObjects selected;
            // The selection hands over the object itself and not its key, so the changes land on
            // this event in memory and can be read from it directly.
            selected.Kind = TIDOrObjectKind::idokObject;
            selected.InfoClass = TEvent::InfoClass();
            selected.Objects = {event};
            return selected;
        },
        false, {}, [&](bool) { return QList<TDateTime>{time}; });
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(static_cast<int>(TXoPriority::xopLow))->isChecked());
    menu->actions().at(static_cast<int>(TXoPriority::xopHighest))->trigger();
    EXPECT_EQ(event->GetSpecialItem(changed)->Priority(), TXoPriority::xopHighest);
    EXPECT_EQ(event->Priority(), TXoPriority::xopNormal);
    // another time without a changed occurrence: the series
    time = plain;
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(static_cast<int>(TXoPriority::xopNormal))->isChecked());
    menu->actions().at(static_cast<int>(TXoPriority::xopHigh))->trigger();
    EXPECT_EQ(event->Priority(), TXoPriority::xopHigh);
    EXPECT_EQ(event->GetSpecialItem(changed)->Priority(), TXoPriority::xopHighest);
    // Picking for an unchanged occurrence must go to the series and must not create a separate
    // entry for that time.
    EXPECT_FALSE(event->ContainsSpecialItem(plain));
}

// The calendar's entry menu reaches the priority menu through the main menus'
// maker, with the selected occurrence's scheduled time.
TEST_F(RecordPickersTest, ThePriorityMenuOfTheMainMenusMakerChangesTheOccurrenceAtTheTimeItIsHanded)
{
    const TDateTime start = EncodeDateTime(2026, 4, 1, 9, 0, 0, 0);
    // A TDateTime counts in days, so this is 8 April at 9:00 and the next one 15 April at 9:00.
    // Both fall on occurrences of the series, which repeats every 7 days from 1 April.
    const TDateTime changed = start + 7;
    const TDateTime plain = start + 14;
    int32_t id = NullID;
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Weekly review"));
        event->SetStartTime(start);
        // One hour, as a fraction of a day.
        event->SetEndTime(start + 1.0 / 24);
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(7);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(std::floor(start));
        event->SetPriority(TXoPriority::xopNormal);
        event->Save();
        event->EnsureEditMode();
        // Changing the place is enough to give this occurrence an entry of its own. The one at 15
        // April gets none and so stands for the series.
        event->EditSpecialItem(changed)->SetPlace(QStringLiteral("Room 2"));
        event->Save();
        id = event->Key();
    }
    TDomainObjectPtr<TInfoObject> shown = Load(TEvent::InfoClass(), id);
    TDateTime time = changed;
    const TMainMenuServices::TMenuManagerMaker maker =
        TMainMenuServices::MenuManagerMaker(TMainMenuManagerKind::mmkPriority);
    // An empty maker would make the call below throw, so the test stops here if none has been
    // registered.
    ASSERT_TRUE(maker);
    QWidget owner;
    auto* menu = new QMenu(&owner);
    int batches = 0;
    maker(
        {menu}, &owner,
        [&](bool) {
            TMainSelectedInfos infos;
            infos.FocusedOnly = true;
            infos.InfoClass = TEvent::InfoClass();
            infos.FocusedInfo = shown.get();
            infos.ScheduledTimes << time;
            return infos;
        },
        [&](const std::function<void()>& AModify) {
            // The menu hands its change over as a function and leaves the call to its user.
            // Without calling AModify nothing would be changed; the count shows that one pick
            // makes one batch.
            ++batches;
            AModify();
        });
    // Reads from the file. NullDateTime stands for the series; another time must have a changed
    // occurrence, because its entry is dereferenced.
    const auto stored = [id](TDateTime AAt) {
        TDomainObjectPtr<TInfoObject> event = Load(TEvent::InfoClass(), id);
        auto* typed = static_cast<TEvent*>(event.get());
        return AAt == NullDateTime ? typed->Priority() : typed->GetSpecialItem(AAt)->Priority();
    };
    menu->actions().at(static_cast<int>(TXoPriority::xopHigh))->trigger();
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(stored(changed), TXoPriority::xopHigh) << "the changed occurrence takes it";
    EXPECT_EQ(stored(NullDateTime), TXoPriority::xopNormal) << "its series keeps its own";
    // the submenu shows the occurrence's priority
    shown = Load(TEvent::InfoClass(), id);
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(static_cast<int>(TXoPriority::xopHigh))->isChecked());
    // an occurrence that was never changed stands for its series
    time = plain;
    menu->actions().at(static_cast<int>(TXoPriority::xopLow))->trigger();
    EXPECT_EQ(stored(NullDateTime), TXoPriority::xopLow);
    EXPECT_EQ(stored(changed), TXoPriority::xopHigh);
    EXPECT_FALSE(static_cast<TEvent*>(Load(TEvent::InfoClass(), id).get())->ContainsSpecialItem(plain));
}

// A plain note editor: the base window alone.
class TPlainNoteEditor : public TEditInfoBaseForm {
public:
    // Supplies the record class and nothing else, so what the test finds in the menu comes from
    // the base editor.
    TInfoClass GetInfoClass() const override { return TNote::InfoClass(); }
};

TEST_F(RecordPickersTest, AnEditorKeepsThePickedPriorityInMemoryUntilItSaves)
{
    // The editor class must be registered before Execute is asked for a note editor. The
    // registration is taken back at the end of the test.
    TEditInfoBaseForm::RegisterEditInfoForm(TNote::InfoClass(), [] { return MakeEditInfoForm<TPlainNoteEditor>(); });
    const int32_t id = NewNote(QStringLiteral("in memory"));
    TEditInfoBaseForm* editor = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), id));
    ASSERT_NE(editor, nullptr);
    QMenu* importance = editor->findChild<QMenu*>(QStringLiteral("siEditPriority"));
    ASSERT_NE(importance, nullptr);
    emit importance->aboutToShow();
    ASSERT_EQ(importance->actions().size(), 5);
    EXPECT_TRUE(importance->actions().at(static_cast<int>(TXoPriority::xopNormal))->isChecked());
    {
        TSaveCounter saves(TNote::ClassType());
        importance->actions().at(static_cast<int>(TXoPriority::xopHighest))->trigger();
        // The pick must not save anything. The two checks that follow show the other half: the
        // editor's object has Highest while a fresh copy from the file still has Normal.
        EXPECT_EQ(saves.Count, 0);
    }
    EXPECT_EQ(editor->InfoObject()->Priority(), TXoPriority::xopHighest);
    EXPECT_EQ(Load(TNote::InfoClass(), id)->Priority(), TXoPriority::xopNormal);
    emit importance->aboutToShow();
    EXPECT_TRUE(importance->actions().at(static_cast<int>(TXoPriority::xopHighest))->isChecked());
    editor->actFileSave->trigger();
    EXPECT_EQ(Load(TNote::InfoClass(), id)->Priority(), TXoPriority::xopHighest);
    TEditInfoBaseForm::UnRegisterEditInfoForm(TNote::InfoClass());
}

// ---------------------------------------------------------------------------------------------
// On a record list

TEST_F(RecordPickersTest, OnANoteListCategoriesRelatedContactsAndImportanceWorkOnTheSelection)
{
    // These units are registered by this test alone and not by the fixture, so the test has to
    // unregister them itself once the page is gone.
    RegisterViewUIUnits();
    SetSharedCategories({QStringLiteral("Home"), QStringLiteral("Work")});
    const TIntegerDynArray contacts = AllContactIDs();
    ASSERT_GE(contacts.size(), 2);
    const int32_t folder = NewFolder(QStringLiteral("Picked"));
    const int32_t first = NewNote(QStringLiteral("list first"), {folder});
    const int32_t second = NewNote(QStringLiteral("list second"), {folder});
    auto page = std::make_unique<TStandInInfoViewForm>(TNote::InfoClass());
    page->EnsureCreated();
    page->SetInfoTypeID(TNote::InfoClass()->InfoTypeID());
    page->resize(800, 600);
    page->show();
    page->ShowInfos(folder);
    QCoreApplication::processEvents();
    // Selects rows by record key. The first match becomes the current row and clears the old
    // selection, and later matches are added to it. A key that is not in the list is passed over
    // silently, hence the checks of the selection after each call.
    auto select = [&page](const TIntegerDynArray& AKeys) {
        TqvGridView* view = page->grdListMainView();
        TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
        const int key = dataSet->FindField(page->GetInfoClass()->GetKeyFieldName())->Index();
        bool firstKey = true;
        for (int32_t id : AKeys)
            for (int row = 0; row < dataSet->RecordCount(); ++row)
                if (dataSet->RecordValue(row, key).toInt() == id) {
                    const QModelIndex index = view->DataController()->index(row, 0);
                    if (firstKey)
                        view->SelectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
                    else
                        view->SelectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    firstKey = false;
                }
        // Gives the page the chance to react to the new selection before a test acts on it.
        QCoreApplication::processEvents();
    };

    // Belong to Categories on the focused record: saved by the list
    select({first});
    ASSERT_EQ(page->GetSelectedRecordIDs(), TIntegerDynArray{first})
        << page->InfoViewDataSet()->DataSet()->RecordCount();
    FormSteps.append([](QDialog& AForm) {
        auto& form = static_cast<TSelectCategoriesForm&>(AForm);
        form.SetChecked(QStringLiteral("Work"), true);
        form.btnOK()->click();
    });
    page->SetInfoCategories();
    // The dialog alone changes only the object in memory. Started from the list, the change is
    // saved as well, so it is read back from the file.
    EXPECT_EQ(StoredCategories(first), QStringLiteral("Work"));

    // Related Contacts on both selected records
    select({first, second});
    ASSERT_EQ(page->GetSelectedRecordCount(), 2);
    FormSteps.append([&contacts](QDialog& AForm) {
        auto& form = static_cast<TSelectContactsForm&>(AForm);
        form.SelectInLeftList({contacts.at(1)});
        form.actSelect()->trigger();
        form.btnOK()->click();
    });
    // Two records are selected, so the contacts chosen once must end up on both of them.
    page->SetInfoContacts();
    for (int32_t id : {first, second})
        EXPECT_EQ(Load(TNote::InfoClass(), id)->Contacts()->IDs(), TIntegerDynArray{contacts.at(1)}) << id;

    // the Importance submenu over the selection
    QMenu importance;
    TPriorityMenuManager::CreateForInfoView(&importance, page.get());
    importance.actions().at(static_cast<int>(TXoPriority::xopHigh))->trigger();
    for (int32_t id : {first, second})
        EXPECT_EQ(Load(TNote::InfoClass(), id)->Priority(), TXoPriority::xopHigh) << id;
    emit importance.aboutToShow();
    EXPECT_TRUE(importance.actions().at(static_cast<int>(TXoPriority::xopHigh))->isChecked());
    EXPECT_EQ(Dialogs, (QStringList{QStringLiteral("SelectCategoriesForm"), QStringLiteral("SelectContactsForm")}));
    // The page is destroyed before its form class is unregistered, and not at the end of the
    // scope, which would come too late.
    page.reset();
    UnregisterStandInInfoViewForms();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rights, on a shared file

namespace {

// No dialog is expected to open here, so there is no queue of steps: one that does open is logged
// and cancelled at once. Message boxes and the messages of the rights check go into the same list,
// so a refusal counts whichever way it is shown.
class RecordPickersRightsTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterEditorsUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages.append(ARequest.Text);
            AResult = mrOk;
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs.append(AForm.objectName());
            AResult = mrCancel;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // Keeps the function that was set before, so that TearDown can put it back.
        FPreviousShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages.append(AMessage); });
    }
    void TearDown() override
    {
        // The replaced function holds a pointer to this fixture, so the earlier one is restored
        // first, before the rest is taken down.
        TUserRights::SetInfoShower(FPreviousShower);
        UnregisterEditorsUIUnits();
        FScoped.reset();
        // A test may end logged in or with the file already closed, so it is closed only when it
        // is still open.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    void SetRights(uint32_t ARights)
    {
        // Writes the same rights to users 2 and 3. A test sets them before LoginAs, closing the
        // file first when someone is logged in.
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID IN (2, 3)").arg(ARights)});
    }

    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    TUserRightsInfoShower FPreviousShower;
    QStringList Messages;
    QStringList Dialogs;
};

TEST_F(RecordPickersRightsTest, WithoutTheRightToEditTheRecordNoDialogOpensAndNothingIsSaved)
{
    // The note has to be created by a user who may edit. The rights are cut afterwards, so the
    // refusals below concern a record that does exist.
    SetRights(TUserRightsRecord::DefaultCommonUserRights());
    LoginAs(QStringLiteral("ALICE"));
    TDomainObjectPtr<> saved = TNote::ClassType()->Create(NullID, false);
    saved->EnsureEditMode();
    saved->SetName(QStringLiteral("Guarded"));
    saved->Save();
    const int32_t id = saved->Key();
    // The object is let go before the file it was loaded from is closed.
    saved.reset();
    DBFile().Close({}, false, false);
    SetRights(TUserRightsRecord::BasicRightsValue());
    LoginAs(QStringLiteral("ALICE"));
    // If the lowered rights still allowed editing, the dialogs would open and the checks below
    // would fail for the wrong reason.
    ASSERT_FALSE(TUserRights::CanEditData());

    TDomainObjectPtr<TInfoObject> note = Load(TNote::InfoClass(), id);
    EXPECT_FALSE(TSelectCategoriesForm::Execute(note.get(), nullptr));
    EXPECT_FALSE(TSelectContactsForm::Execute(note.get(), nullptr));
    EXPECT_TRUE(Dialogs.isEmpty());
    // One message for each of the two refused dialogs.
    EXPECT_EQ(Messages.size(), 2);
    // the priority menu skips the record, with the same message
    QMenu menu;
    new TPriorityMenuManager(
        {&menu},
        [id](bool) {
            TSelectedInfoObjects selected;
            selected.InfoClass = TNote::InfoClass();
            selected.IDs = {id};
            return selected;
        },
        true);
    // The manager is set to save at once, so an unguarded pick would reach the file. Instead a
    // third message is expected, and the stored priority stays Normal.
    menu.actions().at(static_cast<int>(TXoPriority::xopHighest))->trigger();
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_EQ(Load(TNote::InfoClass(), id)->Priority(), TXoPriority::xopNormal);
}

} // namespace
