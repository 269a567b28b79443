// The Custom Field Management dialog and the Add/Edit Custom Field dialog on
// the fixture data file: adding, the refused and the accepted titles,
// renaming, deleting, moving, the actions' states and what Execute answers.

#include "CustomFieldManagerFrm.h"
#include "CustomFields.h"
#include "EditCustomFieldFrm.h"
#include "FixtureDataFile.h"
#include "RecordsRegistration.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives the two custom field dialogs without a user, against a fresh fixture data file for each
// fixture test. Tests either press OK on an edit dialog directly through EditDialog or trigger the
// management dialog's actions. Those actions open nested modal dialogs, which the installed
// answerer hands to WorkForm, while message boxes are recorded in Messages and answered from
// YesToQuestions. Results are then compared on two sides: the titles the manager holds and the
// rows the form displays. Answers must be set before the action that asks for them is triggered,
// because the whole exchange runs inside that call.
constexpr int32_t ContactKind = 1;
constexpr int32_t NoteKind = 5;

class CustomFieldFormsTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        // The record units are registered before the data file is opened, and the answerer goes in
        // last, once its callbacks are set. TearDown undoes these steps in the opposite order.
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        // Stands in for the user at message boxes. A box that offers Yes is a question and gets
        // Yes or No from YesToQuestions; a box without Yes is a plain notice and gets OK. The text
        // is stored in both cases, so a test can check the exact messages.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = YesToQuestions ? mrYes : mrNo;
            if (!ARequest.Buttons.contains(TMsgDlgBtn::mbYes))
                AResult = mrOk;
            return true;
        };
        // Passes a modal dialog to the test's WorkForm, whose return value becomes the dialog's
        // result. With no WorkForm set it returns false and leaves AResult untouched.
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            if (!WorkForm)
                return false;
            AResult = WorkForm(AForm);
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // The answerer's callbacks capture this fixture, so it is taken out before anything else
        // is torn down.
        FScope.reset();
        DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    TCustomFieldManager& Manager() { return *TCustomFieldManager::Sole(); }
    // The edit dialog made (not shown), its title typed, OK pressed: whether
    // it closed with OK.
    bool EditDialog(int32_t AKind, const QString& AColumn, const QString& ATitle, int AType = 0)
    {
        // An empty AColumn opens the dialog for adding; a field's column name opens it for editing
        // that field.
        std::unique_ptr<TEditCustomFieldForm> form(TqvBaseForm::Create<TEditCustomFieldForm>(nullptr, AKind, AColumn));
        form->edtFieldTitle()->setText(ATitle);
        // The type can be chosen when adding, but the box is disabled when editing, so AType has
        // no effect on an existing field.
        if (form->cbFieldType()->isEnabled())
            form->cbFieldType()->setCurrentIndex(AType);
        // click() runs the OK handler before it returns, so the result can be read at once. A
        // refused title leaves the result at something other than mrOk, and the caller sees false.
        form->btnOK()->click();
        return form->result() == mrOk;
    }
    QStringList Titles(int32_t AKind)
    {
        // Reads the manager and not a dialog, so it shows what was really stored, in the manager's
        // field order.
        QStringList titles;
        for (TCustomFieldInfo* field : Manager().GetFields(AKind))
            titles << field->FieldTitle();
        return titles;
    }
    static QStringList Rows(TCustomFieldManagerForm& AForm)
    {
        // Joins the title and type columns of each displayed row, for example "Two | Number".
        // Comparing the whole list checks content and order together.
        QStringList rows;
        for (int i = 0; i < AForm.lvCustomFields()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = AForm.lvCustomFields()->topLevelItem(i);
            rows << item->text(0) + QStringLiteral(" | ") + item->text(1);
        }
        return rows;
    }
    std::unique_ptr<TCustomFieldManagerForm> ManagerForm(int32_t AKind)
    {
        // The form is created without a parent and is not shown, so the unique_ptr is its owner
        // and the test triggers its actions directly.
        return std::unique_ptr<TCustomFieldManagerForm>(TqvBaseForm::Create<TCustomFieldManagerForm>(nullptr, AKind));
    }

    TqvFunctionDialogAnswerer FAnswerer;
    // Holds a pointer to FAnswerer and is declared after it, so that it is also destroyed before
    // it.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QStringList Messages;
    // Read at the moment a question appears, so a test can change it between two triggers.
    bool YesToQuestions = true;
    // May be entered again while it is still running: when it triggers an action of the management
    // dialog, the edit dialog that opens comes back to the same function.
    std::function<TModalResult(QDialog&)> WorkForm;
};

} // namespace

TEST_F(CustomFieldFormsTest, AddingRefusesAnEmptyOrDuplicateTitleAndTakesOtherLetterCase)
{
    // The rows build on one another. "Phone" is stored first; "  Phone\t" is then trimmed to
    // "Phone" and collides with it; " \x01\t " is trimmed to nothing; "phone" differs in letter
    // case and is accepted as a second field.
    const struct {
        const char* Title;
        bool Closes;
        const char* Message;
    } rows[] = {
        {"Phone", true, nullptr},
        {"  Phone\t", false, "Title cannot be duplicated!"},
        {" \x01\t ", false, "Title cannot be empty!"},
        {"phone", true, nullptr},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so that a message from an earlier title cannot satisfy or spoil
        // this comparison.
        Messages.clear();
        EXPECT_EQ(EditDialog(ContactKind, QString(), QString::fromUtf8(row.Title)), row.Closes) << row.Title;
        EXPECT_EQ(Messages, row.Message ? QStringList{QString::fromUtf8(row.Message)} : QStringList()) << row.Title;
    }
    // Two of the four attempts were stored. The refused ones left no trace in the manager.
    EXPECT_EQ(Titles(ContactKind), (QStringList{"Phone", "phone"}));
    // the same title on another kind is another field
    EXPECT_TRUE(EditDialog(NoteKind, QString(), QStringLiteral("Phone"), 4));
    // Stops the test here if the list is empty, since first() below needs an element. Type index 4
    // in the dialog corresponds to ctfBoolean.
    ASSERT_EQ(Manager().GetFields(NoteKind).size(), 1);
    EXPECT_EQ(Manager().GetFields(NoteKind).first()->FieldType(), TCustomFieldType::ctfBoolean);
}

TEST_F(CustomFieldFormsTest, TheEditDialogInItsTwoModes)
{
    // Without a column name the dialog is in adding mode: it preselects the given kind, leaves the
    // kind open to change, and starts with the type "Text" and an empty title.
    std::unique_ptr<TEditCustomFieldForm> adding(
        TqvBaseForm::Create<TEditCustomFieldForm>(nullptr, NoteKind, QString()));
    EXPECT_EQ(adding->windowTitle(), QStringLiteral("Add Custom Field"));
    EXPECT_EQ(adding->cbInfoType()->currentText(), QStringLiteral("Notes"));
    EXPECT_EQ(adding->cbInfoType()->count(), 11);
    EXPECT_TRUE(adding->cbInfoType()->isEnabled());
    EXPECT_EQ(adding->cbFieldType()->count(), 5);
    EXPECT_EQ(adding->cbFieldType()->currentText(), QStringLiteral("Text"));
    EXPECT_EQ(adding->edtFieldTitle()->text(), QString());

    ASSERT_TRUE(Manager().Add(ContactKind, QStringLiteral("Birthplace"), TCustomFieldType::ctfDate));
    // The column name identifies the field to the edit dialog. It is read straight after Add,
    // while this field is still the last one added.
    const QString column = Manager().GetLastAddedField()->DBFieldName();
    std::unique_ptr<TEditCustomFieldForm> editing(
        TqvBaseForm::Create<TEditCustomFieldForm>(nullptr, ContactKind, column));
    EXPECT_EQ(editing->windowTitle(), QStringLiteral("Edit Custom Field"));
    EXPECT_EQ(editing->edtFieldTitle()->text(), QStringLiteral("Birthplace"));
    EXPECT_EQ(editing->cbInfoType()->currentText(), QStringLiteral("Contacts"));
    EXPECT_EQ(editing->cbFieldType()->currentText(), QStringLiteral("Date"));
    // Kind and type are fixed once the field exists; editing leaves just the title open.
    EXPECT_FALSE(editing->cbInfoType()->isEnabled());
    EXPECT_FALSE(editing->cbFieldType()->isEnabled());
}

TEST_F(CustomFieldFormsTest, RenamingOnlyTheLetterCaseCountsAndADuplicateIsRefused)
{
    ASSERT_TRUE(Manager().Add(ContactKind, QStringLiteral("Phone"), TCustomFieldType::cftText));
    ASSERT_TRUE(Manager().Add(ContactKind, QStringLiteral("Fax"), TCustomFieldType::cftText));
    // The column name stays the field's key through the renames below, so one value serves for
    // each of them.
    const QString fax = Manager().GetLastAddedField()->DBFieldName();
    // The duplicate check covers renaming too: "Fax" cannot become "Phone", which another field of
    // the kind already has.
    EXPECT_FALSE(EditDialog(ContactKind, fax, QStringLiteral("Phone")));
    EXPECT_EQ(Messages, QStringList{"Title cannot be duplicated!"});
    // "Fax" to "FAX" is accepted and stored, so a change of letter case alone is not mistaken for
    // an unchanged title.
    EXPECT_TRUE(EditDialog(ContactKind, fax, QStringLiteral("FAX")));
    EXPECT_EQ(Titles(ContactKind), (QStringList{"Phone", "FAX"}));
    // an unchanged title closes with OK and changes nothing
    EXPECT_TRUE(EditDialog(ContactKind, fax, QStringLiteral("FAX")));
    EXPECT_EQ(Titles(ContactKind), (QStringList{"Phone", "FAX"}));

    // through the management dialog: the rename counts as a change
    auto form = ManagerForm(ContactKind);
    // The edit action is disabled while nothing is selected, and triggering a disabled QAction
    // does nothing, so the selection has to come first.
    form->SelectField(fax);
    // Plays the user in the nested edit dialog. The cast to a reference throws if some other
    // dialog opens, so a wrong dialog cannot pass unnoticed.
    WorkForm = [](QDialog& AForm) {
        auto& edit = dynamic_cast<TEditCustomFieldForm&>(AForm);
        edit.edtFieldTitle()->setText(QStringLiteral("Fax"));
        edit.btnOK()->click();
        return static_cast<TModalResult>(edit.result());
    };
    // The edit dialog opens, is filled in by WorkForm and closes, all before trigger() returns.
    form->actEdit()->trigger();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(Rows(*form), (QStringList{"Phone | Text", "Fax | Text"}));
    // The list still has the renamed field selected, found by its column name and not by its
    // title.
    EXPECT_EQ(form->SelectedDBFieldName(), fax);
}

TEST_F(CustomFieldFormsTest, TheActionsFollowTheSelection)
{
    for (const char* title : {"One", "Two", "Three"})
        ASSERT_TRUE(Manager().Add(ContactKind, QString::fromLatin1(title), TCustomFieldType::cftText));
    // A field of another kind, which must stay out of the contact list until the kind is switched.
    ASSERT_TRUE(Manager().Add(NoteKind, QStringLiteral("Elsewhere"), TCustomFieldType::cftText));
    auto form = ManagerForm(ContactKind);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Custom Field Management"));
    EXPECT_EQ(Rows(*form), (QStringList{"One | Text", "Two | Text", "Three | Text"}));
    // The expected states for no selection and for each of three rows. The first row cannot move
    // up (row 0) and the last cannot move down (row 2); with no selection all four actions are
    // off.
    const struct {
        int Row;
        bool Edit, Delete, Up, Down;
    } rows[] = {{-1, false, false, false, false},
                {0, true, true, false, true},
                {1, true, true, true, true},
                {2, true, true, true, false}};
    for (const auto& row : rows) {
        // Clearing first makes the -1 row a real "nothing selected" case and keeps the previous
        // row's selection out of the next one.
        form->lvCustomFields()->clearSelection();
        if (row.Row >= 0)
            form->lvCustomFields()->topLevelItem(row.Row)->setSelected(true);
        EXPECT_EQ(form->actEdit()->isEnabled(), row.Edit) << row.Row;
        EXPECT_EQ(form->actDelete()->isEnabled(), row.Delete) << row.Row;
        EXPECT_EQ(form->actMoveUp()->isEnabled(), row.Up) << row.Row;
        EXPECT_EQ(form->actMoveDown()->isEnabled(), row.Down) << row.Row;
    }
    // Adding needs no selection, so it stays enabled whatever row was used last.
    EXPECT_TRUE(form->actAdd()->isEnabled());
    // another kind shows its own fields, nothing selected
    form->cbInfoType()->setCurrentIndex(form->cbInfoType()->findData(NoteKind));
    // The kind box carries the kind number as item data, so the switch above does not depend on
    // the position of the entry.
    EXPECT_EQ(Rows(*form), QStringList{"Elsewhere | Text"});
    EXPECT_FALSE(form->actDelete()->isEnabled());
    // Selecting rows and switching the kind are browsing and must not count as changes.
    EXPECT_FALSE(form->Modified());
}

TEST_F(CustomFieldFormsTest, MovingAddingAndDeletingThroughTheManagementDialog)
{
    ASSERT_TRUE(Manager().Add(ContactKind, QStringLiteral("One"), TCustomFieldType::cftText));
    ASSERT_TRUE(Manager().Add(ContactKind, QStringLiteral("Two"), TCustomFieldType::cftNumber));
    const QString two = Manager().GetLastAddedField()->DBFieldName();
    auto form = ManagerForm(ContactKind);
    // Moving up from row 1 puts the field at row 0. The selection travels with it, which is why
    // the up action is then disabled and the move down below needs no new selection.
    form->SelectField(two);
    form->actMoveUp()->trigger();
    EXPECT_EQ(Rows(*form), (QStringList{"Two | Number", "One | Text"}));
    EXPECT_EQ(form->SelectedDBFieldName(), two);
    EXPECT_FALSE(form->actMoveUp()->isEnabled());
    EXPECT_TRUE(form->Modified());
    form->actMoveDown()->trigger();
    EXPECT_EQ(Rows(*form), (QStringList{"One | Text", "Two | Number"}));

    WorkForm = [](QDialog& AForm) {
        auto& edit = dynamic_cast<TEditCustomFieldForm&>(AForm);
        edit.edtFieldTitle()->setText(QStringLiteral("Three"));
        // Index 4 is the last of the five types, listed as "Yes / No" in the rows checked below.
        edit.cbFieldType()->setCurrentIndex(4);
        edit.btnOK()->click();
        return static_cast<TModalResult>(edit.result());
    };
    form->actAdd()->trigger();
    EXPECT_EQ(Rows(*form), (QStringList{"One | Text", "Two | Number", "Three | Yes / No"}));
    // The new field is appended at the end and becomes the selected one.
    EXPECT_EQ(form->SelectedDBFieldName(), Manager().GetLastAddedField()->DBFieldName());

    // No keeps the field, Yes deletes it
    form->SelectField(two);
    YesToQuestions = false;
    form->actDelete()->trigger();
    // Exactly one question so far, naming the field by its title. The list is compared before the
    // second delete, which asks again.
    EXPECT_EQ(Messages, QStringList{"Are you sure you want to delete 'Two'?"});
    EXPECT_EQ(Titles(ContactKind), (QStringList{"One", "Two", "Three"}));
    YesToQuestions = true;
    form->actDelete()->trigger();
    EXPECT_EQ(Titles(ContactKind), (QStringList{"One", "Three"}));
    EXPECT_EQ(Rows(*form), (QStringList{"One | Text", "Three | Yes / No"}));
    // After a deletion no neighbouring row is selected in its place, so the delete action cannot
    // hit another field by a repeated trigger.
    EXPECT_TRUE(form->SelectedDBFieldName().isEmpty());
    EXPECT_FALSE(form->actDelete()->isEnabled());
}

TEST_F(CustomFieldFormsTest, ExecuteAnswersWhetherAnythingChanged)
{
    // closed without changes
    WorkForm = [](QDialog&) { return mrCancel; };
    // Execute runs the management dialog modally; WorkForm closes it at once with cancel.
    EXPECT_FALSE(TCustomFieldManagerForm::Execute(nullptr, ContactKind));
    // an add cancelled is no change either
    WorkForm = [](QDialog& AForm) {
        // This function is called twice: first for the management dialog, where it triggers the
        // add, then for the edit dialog that opens. There the cast gives null and the add is
        // cancelled.
        auto* form = dynamic_cast<TCustomFieldManagerForm*>(&AForm);
        if (!form)
            return mrCancel;
        form->actAdd()->trigger();
        return mrCancel;
    };
    EXPECT_FALSE(TCustomFieldManagerForm::Execute(nullptr, ContactKind));
    // a field added
    WorkForm = [](QDialog& AForm) {
        // The edit dialog is recognised first and confirmed with a title; otherwise the form is
        // the management dialog and the add is triggered. result() is an int, so it is cast to
        // make both returns of the lambda have one type.
        if (auto* edit = dynamic_cast<TEditCustomFieldForm*>(&AForm)) {
            edit->edtFieldTitle()->setText(QStringLiteral("Added"));
            edit->btnOK()->click();
            return static_cast<TModalResult>(edit->result());
        }
        dynamic_cast<TCustomFieldManagerForm&>(AForm).actAdd()->trigger();
        return mrCancel;
    };
    // The management dialog itself closes with mrCancel and Execute still answers true: the answer
    // depends on whether a field changed, not on how the dialog was closed.
    EXPECT_TRUE(TCustomFieldManagerForm::Execute(nullptr, ContactKind));
    EXPECT_EQ(Titles(ContactKind), QStringList{"Added"});
    // The same WorkForm still answers and types "Added" again. This is accepted because the
    // earlier "Added" belongs to another kind.
    EXPECT_TRUE(TEditCustomFieldForm::Execute(nullptr, NoteKind, QString()));
}

// Needs no data file or dialog, since CleanTitle is called as a static function.
TEST(CustomFieldTitleTest, BlanksAndControlCharactersAtTheEndsAreRemoved)
{
    // Blanks and control characters may be mixed at either end and are removed together, so
    // "\x01\x1F Home phone\r\n" gives "Home phone". Those inside the title stay: "a\tb" is
    // unchanged. A title made up of nothing else becomes empty.
    const struct {
        const char* Text;
        const char* Title;
    } rows[] = {{"Phone", "Phone"}, {"  Phone \t", "Phone"}, {"\x01\x1F Home phone\r\n", "Home phone"}, {" \t\x02", ""},
                {"", ""},           {"a\tb", "a\tb"}};
    for (const auto& row : rows)
        EXPECT_EQ(TEditCustomFieldForm::CleanTitle(QString::fromLatin1(row.Text)), QString::fromLatin1(row.Title))
            << row.Text;
}
