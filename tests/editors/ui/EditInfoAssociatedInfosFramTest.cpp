/*
 * Checks the strip at the edge of a record editor that shows its groups, private flag and user,
 * and the frame around the all-fields pane. TStrip ties one stored record, a data source and the
 * strip together, and the tests then compare visibility, positions and enabled state. A local file
 * and a server file have separate fixtures because the strip shows more controls in network mode.
 * On the server, rights are written before ALICE logs in, and the file is closed before they are
 * changed again.
 */
#include "DataSource.h"
#include "EditInfoAllFieldsFram.h"
#include "EditInfoAssociatedInfosFram.h"
#include "InfoAllFieldsFram.h"
#include "EditorsUIRegistration.h"
#include "MultiUserTestSupport.h"
#include "Note.h"
#include "SelectFoldersFrm.h"
#include "UserRights.h"
#include "qvDialogAnswers.h"
#include "RecordsRegistration.h"
#include "Task.h"
#include "UserRightsRecord.h"
#include "ViewsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The strip over one stored record of its own.
struct TStrip {
    // The key must be that of a stored record, and the class must produce a TInfoObject, because
    // Record is used without a check. Object is declared before Record and so is initialised
    // first, which the cast relies on. The record is bound to the source before the frame receives
    // either.
    TStrip(TInfoClass AInfoClass, int32_t AID)
        : Object(AInfoClass->DomainClass()->Create(AID, false)), Record(dynamic_cast<TInfoObject*>(Object.get()))
    {
        Record->BindToDataSource(&Source);
        Frame = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(nullptr);
        // A fixed width gives the position checks a known space to work in.
        Frame->resize(600, 30);
        Frame->SetInfoObject(Record);
        Frame->SetDataSource(&Source);
        // isVisible is false for every child of a window that isn't shown, so the visibility
        // checks need this call.
        Frame->show();
    }
    // The frame refers to the record and the source, so it goes first. The object is released here
    // and not left to member destruction, which runs in reverse order and would destroy Source
    // while the record bound to it still existed.
    ~TStrip()
    {
        delete Frame;
        Object.reset();
    }
    TDomainObjectPtr<> Object;
    TInfoObject* Record;
    TDataSource Source;
    TEditInfoAssociatedInfosFrame* Frame = nullptr;
};

class EditInfoAssociatedInfosFramLocalTest : public TViewsFileTest {};

TEST_F(EditInfoAssociatedInfosFramLocalTest, ALocalFileShowsOnlyTheGroupsButtonAndTheirNamesOverTheWidth)
{
    const int32_t a = NewFolder(QStringLiteral("Alpha"));
    const int32_t b = NewFolder(QStringLiteral("Beta"));
    // The groups are passed as Beta, Alpha, yet the strip must show "Alpha, Beta", so the text
    // doesn't follow the order in which they were given.
    TStrip strip(TNote::InfoClass(), NewNote(QStringLiteral("n"), {b, a}));
    TEditInfoAssociatedInfosFrame* frame = strip.Frame;
    EXPECT_FALSE(frame->cbPrivate()->isVisible());
    EXPECT_FALSE(frame->cbModifier()->isVisible());
    EXPECT_FALSE(frame->btnContacts()->isVisible());
    EXPECT_FALSE(frame->edtContacts()->isVisible());
    EXPECT_EQ(frame->AssignedToLabel(), nullptr);
    EXPECT_EQ(frame->edtFolders()->text(), QStringLiteral("Alpha, Beta"));
    // QRect::right() is the last pixel inside the box, hence the 1: in a strip 600 wide the box
    // must end at 599. With the network controls hidden, it takes all the remaining width.
    EXPECT_EQ(frame->edtFolders()->geometry().right() + 1, frame->width());
    EXPECT_EQ(frame->btnFolders()->x(), 0);
    EXPECT_TRUE(frame->btnFolders()->isEnabled());
    // a change of the record's groups shows at once
    strip.Record->Folders()->DeleteByID(a);
    // Refresh isn't called in between, so the strip has to notice the change of the record's
    // groups by itself.
    EXPECT_EQ(frame->edtFolders()->text(), QStringLiteral("Beta"));
    frame->SetReadOnly(true);
    EXPECT_TRUE(frame->ReadOnly());
    EXPECT_FALSE(frame->btnFolders()->isEnabled());
}

// A file on the test server with ALICE logged in.
class EditInfoAssociatedInfosFramNetworkTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID IN (2, 3)")
                       .arg(TUserRightsRecord::DefaultCommonUserRights())});
        LoginAs(QStringLiteral("ALICE"));
    }
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Stores a record of any kind by its name and returns the key, read after Save because the
    // object starts with NullID. The object is gone on return, and TStrip loads its own.
    static int32_t Save(TInfoClass AInfoClass, const QString& AName)
    {
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(NullID, false);
        object->EnsureEditMode();
        object->SetName(AName);
        object->Save();
        return object->Key();
    }
};

TEST_F(EditInfoAssociatedInfosFramNetworkTest, TheNetworkStripShowsThePrivateFlagAndTheModifierOrTheAssignee)
{
    // The expectations below hold for network mode, so the test stops here if the file was opened
    // otherwise.
    ASSERT_TRUE(DBFile().NetworkMode());
    const struct {
        const char* Name;
        TInfoClass InfoClass;
        bool Label;
    } cases[] = {{"a note", TNote::InfoClass(), false}, {"a task", TTask::InfoClass(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStrip strip(c.InfoClass, Save(c.InfoClass, QStringLiteral("shared")));
        TEditInfoAssociatedInfosFrame* frame = strip.Frame;
        EXPECT_TRUE(frame->cbPrivate()->isVisible());
        EXPECT_TRUE(frame->cbModifier()->isVisible());
        EXPECT_GT(frame->cbModifier()->count(), 1);
        // The label exists for the task and is null for the note. Asserting this first lets the
        // branch below use the pointer.
        ASSERT_EQ(frame->AssignedToLabel() != nullptr, c.Label);
        if (c.Label) {
            EXPECT_EQ(frame->AssignedToLabel()->text(), QStringLiteral("Assigned To:"));
            // label, users, private flag from left to right
            EXPECT_LT(frame->AssignedToLabel()->x(), frame->cbModifier()->x());
            EXPECT_LT(frame->cbModifier()->x(), frame->cbPrivate()->x());
        } else {
            EXPECT_LT(frame->cbPrivate()->x(), frame->cbModifier()->x());
        }
        EXPECT_LE(frame->edtFolders()->geometry().right(), frame->width());
        // The order of the two controls differs by kind: the private flag is further left for a
        // note, the user box for a task. Taking the smaller x covers both cases, and the groups
        // box must end before it.
        EXPECT_LT(frame->edtFolders()->geometry().right(), std::min(frame->cbPrivate()->x(), frame->cbModifier()->x()));
        // a modifier no longer among the active users becomes user 1
        strip.Record->EnsureEditMode();
        // 999 stands for a user who isn't in the list. Refresh must replace it in the record
        // itself, not just in the box, so the record's own value is compared.
        strip.Record->SetModifier(999);
        frame->Refresh();
        EXPECT_EQ(strip.Record->Modifier(), 1);
        // read-only: nothing can be changed
        frame->SetReadOnly(true);
        // The casts to QWidget* give the list a single element type, as the button, the check box
        // and the combo box are different classes.
        for (QWidget* widget : {static_cast<QWidget*>(frame->btnFolders()), static_cast<QWidget*>(frame->cbPrivate()),
                                static_cast<QWidget*>(frame->cbModifier())})
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    }
}

} // namespace

namespace {

TEST_F(EditInfoAssociatedInfosFramNetworkTest, AUserWithoutTheEditRightGetsTheMessageAndNoGroupDialog)
{
    const int32_t id = Save(TNote::InfoClass(), QStringLiteral("read only"));
    // The note was saved with edit rights. The file is now closed, ALICE (user 2) is cut down to
    // the basic rights, and she logs in again, so the record exists but she may not change it.
    DBFile().Close({}, false, false);
    AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2")
                   .arg(TUserRightsRecord::BasicRightsValue())});
    LoginAs(QStringLiteral("ALICE"));
    ASSERT_FALSE(TUserRights::CanEditData());
    QStringList denied;
    // Denial messages are collected in a list in place of the usual display. The previous shower
    // is kept and put back below, because this one refers to a local variable.
    const TUserRightsInfoShower previous =
        TUserRights::SetInfoShower([&denied](const QString& AMessage) { denied << AMessage; });
    int dialogs = 0;
    TqvFunctionDialogAnswerer answerer;
    // Any dialog that does open is counted and accepted with mrOk, so the test doesn't hang and a
    // wrongly opened dialog shows up in the count.
    answerer.OnModalForm = [&dialogs](QDialog&, TModalResult& AResult) {
        ++dialogs;
        AResult = mrOk;
        return true;
    };
    // Starts as true, so the later check for false can succeed only through the value returned by
    // Execute.
    bool changed = true;
    {
        TqvScopedDialogAnswerer scoped(&answerer);
        TStrip strip(TNote::InfoClass(), id);
        // the strip is read-only for such a record
        EXPECT_FALSE(strip.Frame->btnFolders()->isEnabled());
        const TIntegerDynArray before = strip.Record->Folders()->IDs();
        // Calls the dialog's entry point directly, past the disabled button. The right must
        // therefore be checked there as well, with the groups unchanged, no dialog and exactly one
        // message.
        changed = TSelectFoldersForm::Execute(strip.Record, nullptr);
        EXPECT_EQ(strip.Record->Folders()->IDs(), before);
    }
    TUserRights::SetInfoShower(previous);
    EXPECT_FALSE(changed);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(denied.size(), 1);
}

} // namespace

namespace {

// Runs a procedure when the scope ends.
class TRestore {
public:
    // The procedure must not be empty: calling an empty std::function throws, and an exception
    // leaving the destructor ends the program.
    explicit TRestore(std::function<void()> AProc) : FProc(std::move(AProc)) {}
    // Runs on every way out of the scope, including the early return of a failed ASSERT.
    ~TRestore() { FProc(); }
    // A copy would run the procedure a second time, so copying is ruled out.
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    std::function<void()> FProc;
};

// The notes' all-fields pane: the name row.
class TNoteFieldsPane : public TInfoAllFieldsFrame {
public:
    explicit TNoteFieldsPane(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        AddEditorRow(TNote::ClassType()->GetNameFieldName(), QStringLiteral("Subject"));
    }
    static TDomainClass ClassGetInfoClass() { return TNote::ClassType(); }
    TDomainClass GetInfoClass() const override { return TNote::ClassType(); }
};

TEST_F(EditInfoAssociatedInfosFramLocalTest, TheAllFieldsPaneChoosesAFieldGroupAndKeepsItOverALanguageChange)
{
    const TInfoDetailsFrameClass previous = TInfoDetailsFrame::GetInfoDetailsFrameClass(TNote::ClassType());
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TNote::ClassType(), TInfoDetailsFrameClassOf<TNoteFieldsPane>::Class());
    // Declared before the record and the frame, so it runs after both are destroyed, and the pane
    // class stays registered for as long as a frame made from it lives. The earlier class is
    // captured by value; if there was none, the registration is removed.
    TRestore restore([previous] {
        if (previous)
            TInfoDetailsFrame::RegisterInfoDetailsFrame(TNote::ClassType(), previous);
        else
            TInfoDetailsFrame::UnRegisterInfoDetailsFrame(TNote::ClassType());
    });
    const int32_t id = NewNote(QStringLiteral("n"));
    TDomainObjectPtr<> object = TNote::ClassType()->Create(id, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    QWidget editor;
    auto* tab = new QWidget(&editor);
    // The frame comes back without a parent, so no widget would delete it and the unique_ptr has
    // to own it. Being declared last, it is also destroyed before the tab and the record.
    std::unique_ptr<TEditInfoAllFieldsFrame> frame(TEditInfoAllFieldsFrame::ShowEditInfoAllFieldsFrame(tab, record));
    // no parent until the editor shows its tab
    EXPECT_EQ(frame->parent(), nullptr);
    ASSERT_NE(frame->InfoAllFieldsFrame(), nullptr);
    QComboBox* groups = frame->cboFieldRangeTypes();
    ASSERT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->currentData().toInt(), 0);
    // The entry is found by its stored value 1 and not by its position or caption, so the step
    // doesn't depend on the list's order or language.
    groups->setCurrentIndex(groups->findData(1));
    EXPECT_EQ(frame->InfoAllFieldsFrame()->ShowFieldRange(), 1);
    frame->AppLanguageChanged();
    EXPECT_EQ(groups->count(), 3);
    // The count is still 3, so the entries were not added a second time, and the choice is still
    // group 1 and not the initial 0.
    EXPECT_EQ(groups->currentData().toInt(), 1);
    // Takes the record away from the frame while both still exist.
    frame->SetInfoObject(nullptr);
}

} // namespace
