// The editors' own frames open records as every other caller does: through
// the shell's opener (TEditInfoForms::Open), never past it.

#include "Contact.h"
#include "ContactActionsFram.h"
#include "EditContactFrm.h"
#include "EditorsFileTest.h"
#include "Note.h"
#include "SubtasksFram.h"
#include "Task.h"

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps each request instead of opening a window.
class TKeepingOpener : public IEditInfoFormOpener {
public:
    // Copies the request, so a test can read it after the frame's call has returned. No editor is
    // made here, which is why the registry's list of forms shows whether a frame opened a window
    // by itself.
    void Open(const TEditInfoRequest& ARequest) override { Requests.push_back(ARequest); }
    std::vector<TEditInfoRequest> Requests;
};

class EditorsOpenedThroughTheShellTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        // Set after the base set-up and before the test body, so what the test's frames ask of the
        // shell lands in FOpener.
        TEditInfoForms::SetOpener(FOpener);
    }

    // The record a new-record request would show, made and initialised as the
    // editor would.
    static TDomainObjectPtr<> Initialised(const TEditInfoRequest& ARequest)
    {
        // NullID makes a new record instead of loading a stored one. The returned pointer owns it,
        // so a caller must hold that pointer while it reads the record.
        TDomainObjectPtr<> record = ARequest.InfoClass->DomainClass()->Create(NullID, false);
        // The procedure is optional in a request; without one the record stays as Create made it.
        if (ARequest.InitNewInfoObjectProc)
            ARequest.InitNewInfoObjectProc(static_cast<TInfoObject*>(record.get()));
        return record;
    }

    // Googletest builds a new fixture object for each test, so Requests starts empty and the
    // counts below start from zero.
    std::shared_ptr<TKeepingOpener> FOpener = std::make_shared<TKeepingOpener>();
};

TEST_F(EditorsOpenedThroughTheShellTest, TheContactsLinkedRecordsOpenAndNewOnesStartThroughTheShell)
{
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    const int32_t note = NewNote(QStringLiteral("Agenda"));
    {
        // The link is saved before the frame is made, so the note is the one row expected in the
        // contact's list.
        TDomainObjectPtr<> object = TNote::ClassType()->Create(note, false);
        auto* record = static_cast<TInfoObject*>(object.get());
        record->EnsureEditMode();
        record->Contacts()->Add(contact, QStringLiteral("Hub"));
        record->Save();
    }
    std::unique_ptr<TContactActionsFrame> frame(TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    // Stops the test here if the list is empty, as topLevelItem(0) would then be null.
    ASSERT_EQ(frame->lvList()->topLevelItemCount(), 1);
    frame->lvList()->topLevelItem(0)->setSelected(true);

    frame->Edit();
    ASSERT_EQ(FOpener->Requests.size(), 1u);
    EXPECT_FALSE(FOpener->Requests[0].New);
    EXPECT_EQ(FOpener->Requests[0].InfoClass, TNote::InfoClass());
    EXPECT_EQ(FOpener->Requests[0].InfoID, note);

    frame->NewInfo(QStringLiteral("TTask"));
    // The request from Edit is still at index 0, so the new-record request is the second, at index
    // 1.
    ASSERT_EQ(FOpener->Requests.size(), 2u);
    EXPECT_TRUE(FOpener->Requests[1].New);
    EXPECT_EQ(FOpener->Requests[1].InfoClass, TTask::InfoClass());
    // The link is checked on a record the request's procedure has run on, as the editor would show
    // it.
    const TDomainObjectPtr<> task = Initialised(FOpener->Requests[1]);
    EXPECT_EQ(static_cast<TInfoObject*>(task.get())->Contacts()->IDs(), TIntegerDynArray{contact})
        << "the new record is linked to the contact";
    EXPECT_TRUE(TEditInfoFormRegistry::Sole()->Forms().isEmpty()) << "no window opened past the shell";
}

TEST_F(EditorsOpenedThroughTheShellTest, ANewSubtaskStartsThroughTheShellUnderItsParent)
{
    const int32_t parent = NewRecord(TTask::InfoClass(), QStringLiteral("Parent"));
    std::unique_ptr<TSubtasksFrame> frame(TqvBaseFrame::Create<TSubtasksFrame>(nullptr, parent));
    frame->actNewTask()->trigger();
    ASSERT_EQ(FOpener->Requests.size(), 1u);
    EXPECT_TRUE(FOpener->Requests[0].New);
    EXPECT_EQ(FOpener->Requests[0].InfoClass, TTask::InfoClass());
    // The temporary pointer lives until the end of the whole expression, so the record still
    // exists while its parent is read.
    EXPECT_EQ(static_cast<TInfoObject*>(Initialised(FOpener->Requests[0]).get())->ParentID(), parent);
    EXPECT_TRUE(TEditInfoFormRegistry::Sole()->Forms().isEmpty());
}

TEST_F(EditorsOpenedThroughTheShellTest, ANewContactFromTheSameCompanyStartsThroughTheShell)
{
    const int32_t stored = NewRecord(TContact::InfoClass(), QStringLiteral("Ann Abbot"));
    {
        TDomainObjectPtr<TContact> contact = TContact::Create(stored, false);
        contact->EnsureEditMode();
        contact->SetCompany(QStringLiteral("Harbour Works"));
        contact->Save();
    }
    // Made directly, not through the opener, so Requests is still empty before the command runs.
    // The base tear-down closes this window.
    auto* form = dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Create(TEditInfoRequest::ForEdit(TContact::InfoClass(), stored)));
    ASSERT_TRUE(form);
    form->NewContactFromSameCompany();
    ASSERT_EQ(FOpener->Requests.size(), 1u);
    EXPECT_TRUE(FOpener->Requests[0].New);
    EXPECT_EQ(FOpener->Requests[0].InfoClass, TContact::InfoClass());
    EXPECT_EQ(FOpener->Requests[0].FolderID, form->FolderID());
    const TDomainObjectPtr<> fresh = Initialised(FOpener->Requests[0]);
    EXPECT_EQ(static_cast<TContact*>(fresh.get())->Company(), QStringLiteral("Harbour Works"));
    // The directly made form counts as one; a second window opened by the command itself would
    // make it two.
    EXPECT_EQ(TEditInfoFormRegistry::Sole()->Forms().size(), 1) << "only the contact's own window";
}

} // namespace
