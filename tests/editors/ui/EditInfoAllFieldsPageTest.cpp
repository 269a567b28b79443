// The "All Fields" page of the record editors that have one (contacts and
// the password-type kinds) over the fixture file: there while the kind's
// all-fields pane is registered and absent without one, never in the event
// and task editors, bound to the editor's record, showing what was typed on
// the other pages when it is entered, and masking secrets in its cells and
// cell editors while the lists hide them; read-only for a user who may not
// edit the record.

#include "Contact.h"
#include "ContactAllFieldsFram.h"
#include "EditContactFrm.h"
#include "EditInfoAllFieldsFram.h"
#include "EditPasswordObjectFrms.h"
#include "EditorsUIRegistration.h"
#include "Event.h"
#include "EventAllFieldsFram.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoAllFieldsFram.h"
#include "InfoTypes.h"
#include "MultiUserTestSupport.h"
#include "OptionsNotificationMgr.h"
#include "PasswordKinds.h"
#include "PasswordObjectAllFieldsFram.h"
#include "RecordsRegistration.h"
#include "Task.h"
#include "TaskAllFieldsFram.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "ViewsTestSupport.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "UserInput.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Destroys at once the objects queued with deleteLater. The null receiver means every object with
// such a posted event, and other posted events stay in the queue. The tests call it after Close,
// so that a closed window is gone before the next one opens or before panes are unregistered.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TGeneralFileOptions* General()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// The page control an editor's "All Fields" page sits on.
QTabWidget* PageControlOf(TEditInfoBaseForm& AForm)
{
    // Finds the tab widget by its object name at any depth under the form. The result is null when
    // no child has that name, so tests that look at the pages assert on it first.
    return AForm.findChild<QTabWidget*>(QStringLiteral("pcMain"));
}

// The value cell of the first row of the editor's pane bound to the column,
// and the text it shows.
QModelIndex ValueCell(TEditInfoBaseForm& AForm, const char* AField)
{
    // The pane sits two levels down: the editor's frame, then the kind's own pane inside it. Both
    // must exist here, so this helper is for editors whose kind has a registered pane.
    TInfoAllFieldsFrame* pane = AForm.EditInfoAllFieldsFrame()->InfoAllFieldsFrame();
    int row = -1;
    // The condition on row ends the search at the first match, so a column bound to several rows
    // gives its topmost one.
    for (int i = 0; i < pane->Rows().Count() && row < 0; ++i)
        if (pane->Rows().Row(i).FieldName == QLatin1String(AField))
            row = i;
    // An ASSERT can't be used in a function that returns a value, so a missing row is recorded as
    // a failure and the call goes on with an invalid index. Its text would be empty, and without
    // this check a test that expects an empty cell would pass for a row that isn't there.
    EXPECT_GE(row, 0) << AField;
    return row < 0 ? QModelIndex() : pane->RowModel()->IndexOfRow(row, 1);
}

// Reads the display role, which is what the user sees: for a hidden password that is the mask and
// not the stored value.
QString CellText(TEditInfoBaseForm& AForm, const char* AField)
{
    return ValueCell(AForm, AField).data(Qt::DisplayRole).toString();
}

void ShowAllFieldsPage(TEditInfoBaseForm& AForm)
{
    // The tab widget reports a page change only if the current page really changes. To have the
    // page entered a second time, a test must first move to another page.
    PageControlOf(AForm)->setCurrentWidget(AForm.AllFieldsPage());
}

// What the user types into a box, the box then left (the edit ends).
void Type(QLineEdit* AEdit, const QString& AText)
{
    EnterText(AEdit, AText);
}

// Fixture for a local file. It notes which pane each kind had, registers the panes the tests need,
// and puts the earlier state back afterwards, since the registrations are global and would
// otherwise leak into other tests.
class EditInfoAllFieldsPageTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        // The panes are noted after the editor units are registered and before the panes below
        // are, so TearDown brings back exactly the state between those two steps. Entry i belongs
        // to entry i of Kinds().
        for (TDomainClass kind : Kinds())
            FPanesBefore.push_back(TInfoDetailsFrame::GetInfoDetailsFrameClass(kind));
        TEventAllFieldsFrame::Register();
        TTaskAllFieldsFrame::Register();
        RegisterPasswordObjectAllFieldsFrames();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FHideInViewBefore = General()->HidePasswordInView();
    }
    // Undoes SetUp roughly backwards. The windows are closed and their deferred deletes carried
    // out while the panes and editor units are still registered, and the base class comes last
    // because the rest still runs within its set-up.
    void TearDown() override
    {
        General()->SetHidePasswordInView(FHideInViewBefore);
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        UnregisterPasswordObjectAllFieldsFrames();
        TTaskAllFieldsFrame::Unregister();
        TEventAllFieldsFrame::Unregister();
        // the panes registered before are there again
        const std::vector<TDomainClass> kinds = Kinds();
        // A kind that had a pane gets it back, and one that had none loses any pane it has now. If
        // both are missing, as for entry 2 (the password kind) when it had none before and was
        // unregistered above, neither branch runs.
        for (size_t i = 0; i < kinds.size(); ++i)
            if (FPanesBefore[i])
                TInfoDetailsFrame::RegisterInfoDetailsFrame(kinds[i], FPanesBefore[i]);
            else if (TInfoDetailsFrame::GetInfoDetailsFrameClass(kinds[i]))
                TInfoDetailsFrame::UnRegisterInfoDetailsFrame(kinds[i]);
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    // Stores a password record and hands back its key alone. The object is released on return, so
    // an editor opened with the key works on a record it loads itself. The key is read after Save,
    // because the object was created with NullID.
    static int32_t NewPassword(const QString& ATitle, const QString& APassword)
    {
        TDomainObjectPtr<> object = TPassword::ClassType()->Create(NullID, false);
        auto* record = static_cast<TPassword*>(object.get());
        record->EnsureEditMode();
        record->SetTitle(ATitle);
        record->SetPassword(APassword);
        record->Save();
        return record->Key();
    }
    // A null form is recorded as a failure but still returned, since a value-returning function
    // can't use ASSERT. Callers must therefore check the result before they use it.
    static TEditInfoBaseForm* Open(TInfoClass AClass, int32_t AKey)
    {
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AClass, AKey));
        EXPECT_NE(form, nullptr);
        return form;
    }

    // The order must be the same on every call, because SetUp and TearDown match this list with
    // FPanesBefore by position. Contacts are listed too, so their pane is also restored if a test
    // changes it.
    static std::vector<TDomainClass> Kinds()
    {
        return {TEvent::ClassType(),        TTask::ClassType(),       TPassword::ClassType(),
                TSoftRegCode::ClassType(),  TEmailAccount::ClassType(), TFTPAccount::ClassType(),
                TFavoriteURL::ClassType(), TContact::ClassType()};
    }

    // Declared before FScoped, which holds its address: members are destroyed in reverse order, so
    // the answerer outlives the scope object even if TearDown didn't reset it.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    // The option as it stood before the test. Two of the tests change it, and TearDown writes it
    // back.
    bool FHideInViewBefore = true;
    std::vector<TInfoDetailsFrameClass> FPanesBefore;
};

TEST_F(EditInfoAllFieldsPageTest, KindsWithAPaneHaveTheAllFieldsPageBeforeTheComment)
{
    // Each kind is paired with the object name of the pane it must get, so a pane registered for
    // the wrong kind fails the test even though a page is there.
    const struct {
        TInfoClass Class;
        const char* Pane;
    } kinds[] = {{TContact::InfoClass(), "ContactAllFieldsFrame"},
                 {TPassword::InfoClass(), "PasswordAllFieldsFrame"},
                 {TEmailAccount::InfoClass(), "EmailAccountAllFieldsFrame"},
                 {TFavoriteURL::InfoClass(), "FavoriteURLAllFieldsFrame"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Pane);
        // A new record is enough here: page and pane must exist without any stored data.
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(kind.Class));
        ASSERT_NE(form, nullptr);
        QTabWidget* pages = PageControlOf(*form);
        ASSERT_NE(pages, nullptr);
        QWidget* page = form->AllFieldsPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QStringLiteral("tsAllFields"));
        EXPECT_EQ(form->GetAllFieldsFrameParent(), page);
        const int index = pages->indexOf(page);
        // indexOf gives -1 for a widget that is not a page. The check stops the test there, as the
        // next lines use the index and its successor.
        ASSERT_GE(index, 0);
        EXPECT_EQ(pages->tabText(index), TXoRSStore::Sole()->InfoAllFields());
        EXPECT_EQ(pages->widget(index + 1)->objectName(), QStringLiteral("tsComment"));
        // made on the first load, placed on the page when it is entered
        ASSERT_NE(form->EditInfoAllFieldsFrame(), nullptr);
        ASSERT_NE(form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame(), nullptr);
        EXPECT_EQ(form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame()->objectName(), QLatin1String(kind.Pane));
        ShowAllFieldsPage(*form);
        // Entering the page is what puts the frame on it, so the parent is compared after the
        // switch and not before.
        EXPECT_EQ(form->EditInfoAllFieldsFrame()->parentWidget(), page);
        EXPECT_FALSE(form->EditInfoAllFieldsFrame()->isHidden());
        form->Close();
        FlushDeletes();
    }
}

TEST_F(EditInfoAllFieldsPageTest, TheEventAndTaskEditorsHaveNoAllFieldsPageThoughTheirKindsHaveAPane)
{
    for (TInfoClass infoClass : {TEvent::InfoClass(), TTask::InfoClass()}) {
        SCOPED_TRACE(infoClass->ClassName().toStdString());
        // Makes sure that a pane is registered for the kind. Without this, the missing page below
        // could come from a missing pane and would say nothing about the editor.
        ASSERT_NE(TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(infoClass->DomainClass()), nullptr);
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(infoClass));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->AllFieldsPage(), nullptr);
        EXPECT_EQ(form->GetAllFieldsFrameParent(), nullptr);
        EXPECT_EQ(form->EditInfoAllFieldsFrame(), nullptr);
        QTabWidget* pages = PageControlOf(*form);
        ASSERT_NE(pages, nullptr);
        // Looks through all tabs by caption and by object name, so that a page which the form's
        // accessor doesn't report would still be found.
        for (int i = 0; i < pages->count(); ++i) {
            EXPECT_NE(pages->tabText(i), TXoRSStore::Sole()->InfoAllFields());
            EXPECT_NE(pages->widget(i)->objectName(), QStringLiteral("tsAllFields"));
        }
        form->Close();
        FlushDeletes();
    }
}

TEST_F(EditInfoAllFieldsPageTest, AKindWithoutAPaneHasNoAllFieldsPage)
{
    // Takes away what SetUp registered before the editor is opened, so the window is built for a
    // kind without a pane. TearDown unregisters once more, so that call has to cope with panes
    // already gone.
    UnregisterPasswordObjectAllFieldsFrames();
    ASSERT_EQ(TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(TPassword::ClassType()), nullptr);
    TEditInfoBaseForm* form = Open(TPassword::InfoClass(), NewPassword(QStringLiteral("Bank"), QStringLiteral("x")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->AllFieldsPage(), nullptr);
    EXPECT_EQ(form->GetAllFieldsFrameParent(), nullptr);
    EXPECT_EQ(form->EditInfoAllFieldsFrame(), nullptr);
    QTabWidget* pages = PageControlOf(*form);
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_NE(pages->tabText(i), TXoRSStore::Sole()->InfoAllFields());
}

TEST_F(EditInfoAllFieldsPageTest, ThePageShowsTheRecordAndWhatWasTypedOnTheOtherPages)
{
    const int32_t ann = NewRecord(TContact::InfoClass(), QStringLiteral("Ann Abbot"));
    const int32_t bob = NewRecord(TContact::InfoClass(), QStringLiteral("Bob Brook"));
    const QString nameField = TContact::InfoClass()->GetNameFieldName();
    // The cast gives access to the contact form's own pages and boxes. It yields null for a null
    // form or another form class, and the assertion covers both.
    auto* form = dynamic_cast<TEditContactForm*>(Open(TContact::InfoClass(), ann));
    ASSERT_NE(form, nullptr);
    ShowAllFieldsPage(*form);
    EXPECT_EQ(CellText(*form, nameField.toLatin1().constData()), QStringLiteral("Ann Abbot"));
    // The starting point for the steps below: the company is empty, so the text found later can
    // come only from the typing.
    EXPECT_EQ(CellText(*form, "C_Company"), QString());

    form->pcMain->setCurrentWidget(form->tsGeneral);
    // typed: the box hands the text on when the edit ends
    Type(form->edtCompany->lineEdit(), QStringLiteral("Harbour Works"));
    // Coming back from the General page enters the page again, and the pane must then show the
    // text although the record has not been saved yet.
    ShowAllFieldsPage(*form);
    EXPECT_EQ(CellText(*form, "C_Company"), QStringLiteral("Harbour Works"));

    // another record loaded into the same window: the pane follows it
    ASSERT_TRUE(form->SaveInfo());
    // Ann's change is saved just before this, so it is not pending when the window moves on to
    // Bob. The All Fields page stays current throughout, so the pane has to follow without being
    // entered again.
    form->EditInfo(bob);
    ASSERT_EQ(form->InfoID(), bob);
    EXPECT_EQ(form->EditInfoAllFieldsFrame()->parentWidget(), form->AllFieldsPage());
    EXPECT_EQ(CellText(*form, nameField.toLatin1().constData()), QStringLiteral("Bob Brook"));
    // Bob has no company. An empty cell shows that Ann's "Harbour Works" didn't stay behind in the
    // pane.
    EXPECT_EQ(CellText(*form, "C_Company"), QString());
}

TEST_F(EditInfoAllFieldsPageTest, AnEditorWithoutARecordLeavesThePaneUnbound)
{
    TEditInfoBaseForm* form = Open(TPassword::InfoClass(), NewPassword(QStringLiteral("Bank"), QStringLiteral("x")));
    ASSERT_NE(form, nullptr);
    ShowAllFieldsPage(*form);
    TInfoAllFieldsFrame* pane = form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame();
    // The pane must be bound first, otherwise the null data set after the release would prove
    // nothing. The window stays open in between, so the pane pointer remains valid.
    ASSERT_NE(pane->dsInfo()->DataSet(), nullptr);
    form->FreeInfoObject();
    EXPECT_EQ(pane->dsInfo()->DataSet(), nullptr) << "a freed record's row is never shown";
}

TEST_F(EditInfoAllFieldsPageTest, SecretsAreMaskedInTheCellsAndTheirEditorsWhileListsHideThem)
{
    const int32_t key = NewPassword(QStringLiteral("Bank"), QStringLiteral("s3cret"));
    // The same stored record is opened once under each setting, in a fresh window each time, so
    // the option is the one thing that differs between the passes.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        General()->SetHidePasswordInView(hide);
        // Setting the option is followed by the notification that it changed, before the editor is
        // opened, so that whatever listens for it has the new value by then.
        TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okHidePassword});
        TEditInfoBaseForm* form = Open(TPassword::InfoClass(), key);
        ASSERT_NE(form, nullptr);
        ShowAllFieldsPage(*form);
        // The mask has six stars and "s3cret" has six characters, so this comparison doesn't tell
        // whether the mask follows the length of the value.
        EXPECT_EQ(CellText(*form, "C_Password"), hide ? QStringLiteral("******") : QStringLiteral("s3cret"));
        EXPECT_EQ(CellText(*form, "C_Title"), QStringLiteral("Bank"));

        QTreeView* grid = form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame()->grdAllFields();
        const QModelIndex cell = ValueCell(*form, "C_Password");
        // The delegate is called directly and not through the grid, so the grid doesn't manage
        // this editor. The unique_ptr owns it, although its parent is the viewport.
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(line, nullptr);
        // A view would fill the editor itself. As the delegate is used by hand here, the value has
        // to be loaded explicitly before the text is checked.
        grid->itemDelegate()->setEditorData(line, cell);
        EXPECT_EQ(line->echoMode(), hide ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(line->text(), QStringLiteral("s3cret")) << "the editor edits the value, not its mask";
        // a row that is no secret edits in clear
        std::unique_ptr<QWidget> title(grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(),
                                                                          ValueCell(*form, "C_Title")));
        ASSERT_NE(qobject_cast<QLineEdit*>(title.get()), nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(title.get())->echoMode(), QLineEdit::Normal);
        // the cell editors go before the window that holds the grid
        title.reset();
        editor.reset();
        form->Close();
        FlushDeletes();
    }
}

TEST_F(EditInfoAllFieldsPageTest, TheRegistrationCodeIsNeverMasked)
{
    // Hiding is switched on, the setting under which a password would be masked. The clear text
    // below therefore shows that the code is treated differently, not that hiding is off.
    General()->SetHidePasswordInView(true);
    TDomainObjectPtr<> object = TSoftRegCode::ClassType()->Create(NullID, false);
    auto* record = static_cast<TSoftRegCode*>(object.get());
    record->EnsureEditMode();
    record->SetSoftwareName(QStringLiteral("Editor"));
    record->SetRegCode(QStringLiteral("ABCD-1234"));
    record->Save();
    TEditInfoBaseForm* form = Open(TSoftRegCode::InfoClass(), record->Key());
    ASSERT_NE(form, nullptr);
    ShowAllFieldsPage(*form);
    EXPECT_EQ(CellText(*form, "C_RegCode"), QStringLiteral("ABCD-1234"));
    QTreeView* grid = form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame()->grdAllFields();
    std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(),
                                                                       ValueCell(*form, "C_RegCode")));
    ASSERT_NE(qobject_cast<QLineEdit*>(editor.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor.get())->echoMode(), QLineEdit::Normal);
    editor.reset();
    form->Close();
    FlushDeletes();
}

// ----- A shared file: a user with the basic rights only

class EditInfoAllFieldsPageSharedFileTest : public TMultiUserFileTest {
protected:
    // The rights are written before ALICE logs in, the same order the test uses when it changes
    // them. The password kind's earlier pane is noted before the new ones are registered.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterEditorsUIUnits();
        FPaneBefore = TInfoDetailsFrame::GetInfoDetailsFrameClass(TPassword::ClassType());
        RegisterPasswordObjectAllFieldsFrames();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        SetRights(TUserRightsRecord::DefaultCommonUserRights());
        LoginAs(QStringLiteral("ALICE"));
    }
    // Windows go first, while their panes and the file are still there. The file is closed only if
    // it is open, since a test may stop between closing it and logging in again.
    void TearDown() override
    {
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        UnregisterPasswordObjectAllFieldsFrames();
        if (FPaneBefore)
            TInfoDetailsFrame::RegisterInfoDetailsFrame(TPassword::ClassType(), FPaneBefore);
        UnregisterEditorsUIUnits();
        FScoped.reset();
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Writes the same rights value to users 2 and 3 through AdminExec, without needing a login of
    // its own. Callers log in afterwards, so that the session starts with the new value.
    void SetRights(uint32_t ARights)
    {
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID IN (2, 3)").arg(ARights)});
    }

    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    TInfoDetailsFrameClass FPaneBefore = nullptr;
};

TEST_F(EditInfoAllFieldsPageSharedFileTest, ThePaneIsReadOnlyWhenTheEditorIs)
{
    // The key is kept outside the block, while the record object is released at its end, before
    // the loop closes the file the object came from.
    int32_t key = NullID;
    {
        TDomainObjectPtr<> object = TPassword::ClassType()->Create(NullID, false);
        auto* record = static_cast<TPassword*>(object.get());
        record->EnsureEditMode();
        record->SetTitle(QStringLiteral("Review"));
        record->Save();
        key = record->Key();
    }
    // The first pass has the edit right and shows that the pane can be edited at all. The second
    // differs only in the rights, so the read-only state must come from them.
    for (const bool canEdit : {true, false}) {
        SCOPED_TRACE(canEdit ? "may edit" : "basic rights");
        // Rights are changed between sessions: close the file, write the rights, log in again. The
        // assertion on CanEditData then confirms that the new session really has them before the
        // pane is judged.
        DBFile().Close({}, false, false);
        SetRights(canEdit ? TUserRightsRecord::DefaultCommonUserRights() : TUserRightsRecord::BasicRightsValue());
        LoginAs(QStringLiteral("ALICE"));
        ASSERT_EQ(TUserRights::CanEditData(), canEdit);
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TPassword::InfoClass(), key));
        ASSERT_NE(form, nullptr);
        ShowAllFieldsPage(*form);
        TInfoAllFieldsFrame* pane = form->EditInfoAllFieldsFrame()->InfoAllFieldsFrame();
        EXPECT_EQ(pane->RowModel()->Editable(), canEdit);
        EXPECT_EQ(CellText(*form, "C_Title"), QStringLiteral("Review"));
        const QModelIndex title = ValueCell(*form, "C_Title");
        // Editable() is the state of the whole model, while this flag is what a view asks before
        // it opens a cell editor. Both must agree with the user's right.
        EXPECT_EQ(pane->RowModel()->flags(title).testFlag(Qt::ItemIsEditable), canEdit);
        // The window is closed and destroyed before the next pass closes the file under it.
        form->Close();
        FlushDeletes();
    }
}

} // namespace
