// The editor pool hands a closed window to the next record of its kind: the
// window lets go of every link to the record it showed before it binds the
// next one, so nothing of the old record runs while the new one is bound,
// also when the old record was deleted meanwhile by another page.

#include "Contact.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditInfoBaseFrm.h"
#include "EditNoteFrm.h"
#include "EditStickyNoteFrm.h"
#include "EditTaskFrm.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "InfoTypes.h"
#include "Diary.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

struct TKindCase {
    const char* Name;
    TInfoClass (*Class)();
};

const TKindCase KindCases[] = {
    {"Contact", [] { return TContact::InfoClass(); }},
    {"Event", [] { return TEvent::InfoClass(); }},
    {"Task", [] { return TTask::InfoClass(); }},
    {"Note", [] { return TNote::InfoClass(); }},
    {"Diary", [] { return TDiary::InfoClass(); }},
    {"StickyNote", [] { return TStickyNote::InfoClass(); }},
    {"Password", [] { return TPassword::InfoClass(); }},
    {"SoftRegCode", [] { return TSoftRegCode::InfoClass(); }},
    {"EmailAccount", [] { return TEmailAccount::InfoClass(); }},
    {"FTPAccount", [] { return TFTPAccount::InfoClass(); }},
    {"FavoriteURL", [] { return TFavoriteURL::InfoClass(); }},
};

// Gives the record a name, and a contact the names its full names are made of.
void Name(TInfoObject& ARecord, const QString& AName)
{
    ARecord.SetName(AName);
    if (auto* contact = dynamic_cast<TContact*>(&ARecord)) {
        contact->SetFirstName(AName);
        contact->SetLastName(AName + QStringLiteral(" Last"));
    }
}

// The record an editor's own handlers work on, where the editor keeps one.
const void* HandlersRecord(TEditInfoBaseForm* AForm)
{
    if (auto* form = dynamic_cast<TEditContactForm*>(AForm))
        return form->Contact();
    if (auto* form = dynamic_cast<TEditEventForm*>(AForm))
        return form->Event();
    if (auto* form = dynamic_cast<TEditTaskForm*>(AForm))
        return form->Task();
    if (auto* form = dynamic_cast<TEditDiaryForm*>(AForm))
        return form->Diary();
    if (auto* form = dynamic_cast<TEditStickyNoteForm*>(AForm))
        return form->StickyNote();
    return nullptr;
}

int32_t Store(TInfoClass AClass, const QString& AName)
{
    TDomainObjectPtr<> object = AClass->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    Name(*record, AName);
    record->Folders()->Clear();
    record->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(AClass->InfoTypeID())});
    record->Save();
    return record->Key();
}

class EditorPoolReuseTest : public TEditorsFileTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        MessageAnswer = mrNo;
    }
    static void Close(TEditInfoBaseForm* AForm)
    {
        AForm->actFileClose->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(EditorPoolReuseTest, AClosedWindowShowsTheNextRecordAfterItsOwnWasDeletedElsewhere)
{
    const TInfoClass kind = GetParam().Class();
    ASSERT_TRUE(TEditInfoBaseForm::IsEditInfoFormRegistered(kind));
    const int32_t first = Store(kind, QStringLiteral("First"));
    const int32_t second = Store(kind, QStringLiteral("Second"));

    QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, first));
    ASSERT_NE(form, nullptr);
    Name(*form->InfoObject(), QStringLiteral("First edited"));
    Close(form);
    ASSERT_TRUE(form) << "the closed window waits in the pool";
    EXPECT_FALSE(form->Showing());
    EXPECT_EQ(HandlersRecord(form), nullptr) << "the pooled window keeps no link to the record it showed";

    // another page deletes the record the window showed
    {
        TDomainObjectPtr<> gone = kind->DomainClass()->Create(first, false);
        gone->Delete();
    }

    TEditInfoBaseForm* reused = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, second));
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused, form.data()) << "the pooled window is taken again";
    ASSERT_NE(reused->InfoObject(), nullptr);
    EXPECT_EQ(reused->InfoID(), second);
    if (const void* record = HandlersRecord(reused))
        EXPECT_EQ(record, reused->InfoObject());
    Name(*reused->InfoObject(), QStringLiteral("Second edited"));
    EXPECT_TRUE(reused->IsModified());
    Close(reused);

    // a new record in the same window, then the stored one again
    TEditInfoBaseForm* fresh = TEditInfoBaseForm::Execute(
        TEditInfoRequest::ForNew(kind, TInfoTypeMgr::Sole()->GetDefaultFolderID(kind->InfoTypeID())));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsNewInfo());
    Name(*fresh->InfoObject(), QStringLiteral("Third"));
    Close(fresh);
    TEditInfoBaseForm* again = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, second));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->InfoID(), second);
    EXPECT_FALSE(again->IsModified());
    Close(again);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorPoolReuseTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
