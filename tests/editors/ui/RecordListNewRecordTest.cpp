// A record saved through its editor into a list that was empty becomes the
// list's current record, as a record saved into a list that has rows does:
// it is highlighted, Edit and Delete act on it and the details pane shows
// it, without a click.

#include "RecordListPageTest.h"

#include "Contact.h"
#include "DataSet.h"
#include "Diary.h"
#include "Event.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"
#include "UserInput.h"
#include "ViewSetting.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"

#include <QApplication>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

// Creates one new record per kind in a fresh, empty group and checks that the list page then
// treats it as current. The page opens first and shows the new group, the editor is run for that
// kind and group, and its save-and-close action is triggered. The test waits for the list to gain
// its row and then for the calls queued behind it, because the row count alone does not show that
// the selection has settled. Highlight, actions, details pane and focused object are then compared
// against the key read from the database.
class RecordListNewRecordTest : public TRecordListPageTest {
protected:
    // Every call queued so far has run.
    static bool QueuedCallsDone()
    {
        bool done = false;
        // Qt delivers posted events of equal priority in the order they were posted, so once this
        // call has set the flag, those queued before it have run too.
        QMetaObject::invokeMethod(
            qApp, [&done] { done = true; }, Qt::QueuedConnection);
        return EventsUntil([&done] { return done; });
    }
    // The key of the row the list shows as current.
    static int32_t CurrentRowKey(TInfoViewBaseForm& APage)
    {
        QModelIndex current;
        // The tree keeps its own selection model, while the table and the cards share the one of
        // the current grid view.
        if (APage.GetViewType() == TGridViewType::gvtTree && APage.GetTreeList())
            current = APage.GetTreeList()->selectionModel()->currentIndex();
        else
            current = APage.GetCurrGridView()->SelectionModel()->currentIndex();
        if (!current.isValid())
            return NullID;
        // The grid's data controller is moved to the highlighted row first, so the key returned is
        // meant to be that row's. The tree needs no such step.
        if (APage.GetViewType() != TGridViewType::gvtTree)
            APage.GetCurrGridView()->DataController()->GotoRecord(current.row());
        TInfoObject* focused = APage.FocusedInfoObject();
        return focused ? focused->Key() : NullID;
    }
};

} // namespace

TEST_F(RecordListNewRecordTest, TheFirstRecordSavedIntoAnEmptyListBecomesItsCurrentRecord)
{
    const struct {
        const char* Name;
        TInfoClass (*Kind)();
    } cases[] = {
        {"contacts", [] { return TContact::InfoClass(); }},
        {"events", [] { return TEvent::InfoClass(); }},
        {"tasks", [] { return TTask::InfoClass(); }},
        {"notes", [] { return TNote::InfoClass(); }},
        {"diary", [] { return TDiary::InfoClass(); }},
        {"desktop notes", [] { return TStickyNote::InfoClass(); }},
        {"passwords", [] { return TPassword::InfoClass(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TInfoClass kind = c.Kind();
        TInfoViewBaseForm& page = Page(kind->InfoTypeID());
        TDomainObjectPtr<TFolder> group = TFolder::Create(NullID, false);
        group->EnsureEditMode();
        group->SetName(QStringLiteral("Empty at first"));
        group->SetInfoTypeID(kind->InfoTypeID());
        group->Save();
        page.ShowInfos(group->Key());
        QApplication::processEvents();
        // The starting point must be an empty list. With a row already there the save would
        // exercise a different case, and the wait below for a count of 1 would prove nothing.
        ASSERT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 0);
        EXPECT_FALSE(page.CanEditInfo());
        EXPECT_FALSE(page.CanDeleteInfo());

        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(kind, group->Key()));
        ASSERT_NE(form, nullptr);
        form->InfoObject()->EnsureEditMode();
        form->InfoObject()->FieldByName(kind->GetNameFieldName()).SetAsString(QStringLiteral("The first one"));
        form->actFileSaveAndClose->trigger();
        ASSERT_TRUE(EventsUntil([&page] { return page.InfoViewDataSet()->DataSet()->RecordCount() == 1; }))
            << Messages.join(QLatin1Char('\n')).toStdString();
        // The expected key is read from the database and not from the page, so the comparison does
        // not lean on the list being tested.
        const int32_t key = Scalar(QStringLiteral("SELECT C_ID FROM %1 WHERE %2 = 'The first one'")
                                       .arg(kind->DomainClass()->GetTableName(), kind->GetNameFieldName()))
                                .toInt();
        ASSERT_TRUE(QueuedCallsDone());

        EXPECT_EQ(CurrentRowKey(page), key) << "the new row is the current one";
        EXPECT_TRUE(page.CanEditInfo());
        EXPECT_TRUE(page.CanDeleteInfo());
        EXPECT_TRUE(page.LastCanShowDetailsCommentCtrls()) << "the panes show the record";
        EXPECT_EQ(page.pnlDetails()->isVisible(), page.ViewSetting()->GeneralViewSettingObj()->ShowDetails())
            << "the details pane shows it where the view shows details";
        // An assertion and not an expectation, since the next line dereferences the object.
        ASSERT_NE(page.FocusedInfoObject(), nullptr);
        EXPECT_EQ(page.FocusedInfoObject()->Key(), key);
        CloseEditors();
    }
}
