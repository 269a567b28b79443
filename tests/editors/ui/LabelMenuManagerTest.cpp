// The label menus with recording callbacks on a fresh fixture file: the
// items and their rebuilding, setting a label on records given by id or as
// objects (with the please-wait box above 20 records, per occurrence of a
// repeating event, with the rights check), and the calendar's select mode.

#include "Event.h"
#include "EventItem.h"
#include "EventLabel.h"
#include "EventTaskLabelMapperBase.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "InfoViewDataSet.h"
#include "InfoViewLabelMenu.h"
#include "LabelMenuManager.h"
#include "MultiUserTestSupport.h"
#include "OptionsNotificationMgr.h"
#include "RecordsRegistration.h"
#include "RecordsTestSupport.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskLabel.h"
#include "UserRights.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvBusyFrm.h"
#include "qvDialogAnswers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Minutes, seconds and milliseconds are zero, so At(2030, 5, 2, 9) is exactly 9:00 on 2 May 2030.
// The repeating-event test addresses an occurrence by its start time and relies on equal arguments
// giving equal values.
TDateTime At(int AYear, int AMonth, int ADay, int AHour)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, 0, 0, 0);
}

// Counts the please-wait boxes and lets them run at once.
class TBusyBoxes : public TqvFunctionDialogAnswerer {
public:
    // The handler holds a pointer to this object, so a TBusyBoxes has to stay where it was made
    // for as long as it answers dialogs.
    TBusyBoxes()
    {
        OnModalForm = [this](QDialog& AForm, TModalResult&) {
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm)) {
                // A zero interval makes a QTimer fire as soon as the event loop has handled its
                // pending events, so the box does not slow the test down.
                busy->tmr()->setInterval(0);
                ++Shown;
            }
            // False means the form was not answered here. The busy box is only counted and then
            // runs its own course, and other forms are left alone as well.
            return false;
        };
    }
    int Shown = 0;
};

// The selection the menus ask for, and what they asked.
struct TSelection {
    TSelectedInfoObjects Selected;
    // Start times of the selected occurrences; only the event menu asks for them, through
    // TimesFunc().
    QList<TDateTime> Times;
    // Gets one entry per call of Func(), in call order, so last() is the flag of the latest
    // request.
    QList<bool> Checks;
    // The callback keeps a pointer to this object and reads Selected at each call. A test can
    // therefore change the selection after the manager is made, but the TSelection must outlive
    // the manager's use of it.
    TGetSelectedInfoObjectsFunc Func()
    {
        return [this](bool ACheck) {
            Checks << ACheck;
            return Selected;
        };
    }
    // The flag is ignored and not added to Checks, so Checks speaks for the record selection
    // alone.
    TGetSelectedEventScheduledTimesFunc TimesFunc()
    {
        return [this](bool) { return Times; };
    }
};

// Asks the database directly instead of a record object, so it tells what was really saved and not
// what an object holds in memory. ATable is put into the SQL as it is, which lets the rights test
// pass a view name. Without a matching row the result is NullID.
int32_t StoredLabel(const QString& ATable, int32_t AKey)
{
    IDataSetSourcePtr rows = TXoDBFileBase::Sole()->Conn()->ExecuteQuery(
        QStringLiteral("SELECT C_LabelID FROM %1 WHERE C_ID = %2").arg(ATable).arg(AKey), TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? NullID : rows->Fields()[0]->Value().toInt();
}

// The helpers find items by the label ID stored in the action's data, so the tests do not depend
// on texts or positions. The list's sub-menu test further down derives from this fixture to use
// them too.
class LabelMenuManagerTest : public TViewsFileTest {
protected:
    // Gives nullptr when no item carries the ID. Most callers trigger the result at once, so they
    // have to pass the ID of a label that exists.
    QAction* Item(QMenu& AMenu, TLabelMenuManager& AManager, int32_t AID)
    {
        for (QAction* each : AManager.LabelItems(&AMenu))
            if (each->data().toInt() == AID)
                return each;
        return nullptr;
    }
    // Emits the signal a QMenu sends before it opens, which makes the manager set the check marks
    // for the current selection without a menu on screen. The result is NullID when nothing is
    // checked, and a second checked item fails the expectation in the loop.
    int32_t Pressed(QMenu& AMenu, TLabelMenuManager& AManager)
    {
        emit AMenu.aboutToShow();
        int32_t result = NullID;
        for (QAction* each : AManager.LabelItems(&AMenu))
            if (each->isChecked()) {
                EXPECT_EQ(result, NullID) << "one item pressed";
                result = each->data().toInt();
            }
        return result;
    }
    // The series runs daily from 9 to 10 o'clock, starting on 1 May 2030, so 2 and 3 May are both
    // occurrences. It is saved before it is returned, so its Key() can be used to load it again.
    TDomainObjectPtr<TEvent> SavedDaily()
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->EnsureEditMode();
        event->SetContent(QStringLiteral("Stand-up"));
        event->SetStartTime(At(2030, 5, 1, 9));
        event->SetEndTime(At(2030, 5, 1, 10));
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        // Without an end date no later day can fall outside the series.
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(D(2030, 5, 1));
        event->Save();
        return event;
    }
};

TEST_F(LabelMenuManagerTest, ItemsPerLabelThenTheActionAndRebuiltOnlyForTheirKind)
{
    QMenu first, second;
    TSelection selection;
    // One manager serves both menus, and both end with the same QAction object.
    std::unique_ptr<TTaskLabelMenuManager> menus(
        TTaskLabelMenuManager::CreateForSetLabel({&first, &second}, selection.Func(), false, {}));
    for (QMenu* menu : {&first, &second}) {
        const QList<QAction*> actions = menu->actions();
        // 14 is twelve label items at 0 to 11, the separator at 12 and the action at 13. The
        // assertion stops the test before at() could reach past the end of a shorter list.
        ASSERT_EQ(actions.size(), 14);
        EXPECT_EQ(actions.first()->text(), QStringLiteral("None"));
        EXPECT_EQ(actions.at(4)->text(), QStringLiteral("Custom 4"));
        EXPECT_FALSE(actions.at(4)->icon().isNull()) << "a colour swatch";
        EXPECT_TRUE(actions.at(12)->isSeparator());
        EXPECT_EQ(actions.at(13), menus->EditLabelsAction());
        EXPECT_EQ(actions.at(13)->text(), QStringLiteral("&Edit Labels..."));
    }
    EXPECT_TRUE(menus->EditLabelsAction()->isVisible());

    // The returned ID is not needed; what counts is that a task label is added. The menus do not
    // show it until a notification reaches them.
    TEventTaskLabelMapperBase::GetNewLabelID(TTaskLabel::LabelClass());
    // The new task label already exists here, so a rebuild on the wrong kind of notification would
    // show 15 actions instead of 14.
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okEventLabel});
    EXPECT_EQ(first.actions().size(), 14) << "event labels do not concern the task menu";
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okTaskLabel});
    // The new label takes index 12, which moves the separator to 13 and the shared action to 14.
    EXPECT_EQ(first.actions().size(), 15);
    EXPECT_EQ(second.actions().at(12)->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(second.actions().at(14), menus->EditLabelsAction()) << "the action is made once";
}

TEST_F(LabelMenuManagerTest, AManagerMadeAgainOnTheSameMenuReplacesTheItems)
{
    // as the main window does after each file opens
    QMenu menu;
    TSelection selection;
    std::unique_ptr<TTaskLabelMenuManager> menus(
        TTaskLabelMenuManager::CreateForSetLabel({&menu}, selection.Func(), false, {}));
    // The old manager has to be gone before the next one fills the menu. With the following reset
    // alone, the new manager would be made first and the old one destroyed after it.
    menus.reset();
    menus.reset(TTaskLabelMenuManager::CreateForSetLabel({&menu}, selection.Func(), false, {}));
    const QList<QAction*> actions = menu.actions();
    // Items left behind by the first manager would push the count above 14.
    ASSERT_EQ(actions.size(), 14);
    EXPECT_EQ(actions.first()->text(), QStringLiteral("None"));
    EXPECT_EQ(actions.at(13), menus->EditLabelsAction());
}

TEST_F(LabelMenuManagerTest, ThePleaseWaitBoxOpensOnlyAboveTwentyRecords)
{
    TBusyBoxes boxes;
    // Declared after the boxes, so it is destroyed before them and never refers to an answerer
    // that is gone.
    TqvScopedDialogAnswerer scoped(&boxes);
    QMenu menu;
    TSelection selection;
    selection.Selected.InfoClass = TTask::InfoClass();
    for (int i = 0; i < 21; ++i)
        selection.Selected.IDs << NewRecord(TTask::InfoClass(), QStringLiteral("Task %1").arg(i));
    int batches = 0;
    // The last argument wraps the work: the manager hands over a procedure and the callback has to
    // run it, otherwise no label would be set.
    std::unique_ptr<TTaskLabelMenuManager> menus(TTaskLabelMenuManager::CreateForSetLabel(
        {&menu}, selection.Func(), false, [&batches](const std::function<void()>& AProc) {
            ++batches;
            AProc();
        }));

    // The cases sit on both sides of the limit, 20 records without a box and 21 with one. Their
    // labels differ, so the first twenty records, which carry 5 after the first case, show 6 only
    // if the second case really wrote them.
    struct TCase {
        int Records;
        int32_t Label;
        int Boxes;
    } cases[] = {{20, 5, 0}, {21, 6, 1}};
    // A copy of all 21 IDs, because the loop overwrites the selection with a shorter list.
    const TIntegerDynArray all = selection.Selected.IDs;
    for (const TCase& each : cases) {
        // The counter adds up over the life of the answerer, so each case starts it from zero.
        boxes.Shown = 0;
        selection.Selected.IDs = all.mid(0, each.Records);
        Item(menu, *menus, each.Label)->trigger();
        EXPECT_EQ(boxes.Shown, each.Boxes) << each.Records;
        for (int32_t id : selection.Selected.IDs)
            EXPECT_EQ(StoredLabel(QStringLiteral("T_Task"), id), each.Label) << id;
    }
    // One call per triggered item: two cases, two batches, whatever the number of records.
    EXPECT_EQ(batches, 2) << "the work runs through the caller";
    EXPECT_EQ(selection.Checks.last(), true) << "setting asks for deleted records";
    // One record is enough here; it carries label 6 from the second case.
    selection.Selected.IDs = selection.Selected.IDs.mid(0, 1);
    EXPECT_EQ(Pressed(menu, *menus), 6);
    EXPECT_EQ(selection.Checks.last(), false) << "opening does not";
}

TEST_F(LabelMenuManagerTest, AChangedOccurrenceGetsTheLabelAloneElseTheSeries)
{
    TDomainObjectPtr<TEvent> event = SavedDaily();
    const int32_t key = event->Key();
    // This turns 2 May into a changed occurrence with its own label 5, while the series keeps
    // label 1. Saving the event stores both.
    event->EditSpecialItem(At(2030, 5, 2, 9))->SetLabelID(5);
    event->Save();

    QMenu menu;
    TSelection selection;
    selection.Selected.InfoClass = TEvent::InfoClass();
    selection.Selected.IDs = {key};
    std::unique_ptr<TEventLabelMenuManager> menus(TEventLabelMenuManager::CreateForSetLabel(
        {&menu}, selection.Func(), true, {}, selection.TimesFunc()));

    // The selected ID names the series; the start time decides which occurrence the menu is about.
    selection.Times = {At(2030, 5, 2, 9)};
    EXPECT_EQ(Pressed(menu, *menus), 5) << "the occurrence's own label";
    Item(menu, *menus, 7)->trigger();
    // Loaded afresh, since the event object from the start of the test is not what the menu's
    // result should be judged by.
    TDomainObjectPtr<TEvent> stored = TEvent::Create(key, false);
    EXPECT_EQ(stored->GetSpecialItem(At(2030, 5, 2, 9))->LabelID(), 7);
    EXPECT_EQ(stored->LabelID(), 1) << "the series keeps its label";

    // 3 May was never changed, so it has no label of its own and the menu shows the series' label
    // 1.
    selection.Times = {At(2030, 5, 3, 9)};
    EXPECT_EQ(Pressed(menu, *menus), 1);
    Item(menu, *menus, 8)->trigger();
    stored = TEvent::Create(key, false);
    EXPECT_EQ(stored->LabelID(), 8) << "an occurrence of its own series labels the series";
    // Relabelling the series to 8 must not reach the changed occurrence, which keeps the 7 it got
    // above.
    EXPECT_EQ(stored->GetSpecialItem(At(2030, 5, 2, 9))->LabelID(), 7);
}

TEST_F(LabelMenuManagerTest, ObjectsWithoutImmediateSavingAreLeftToTheCaller)
{
    const int32_t key = NewRecord(TTask::InfoClass(), QStringLiteral("Mine"));
    TDomainObjectPtr<> task = TTask::InfoClass()->DomainClass()->Create(key, false);
    QMenu menu;
    TSelection selection;
    // With this kind the manager works on the Objects list; the IDs stay empty.
    selection.Selected.Kind = TIDOrObjectKind::idokObject;
    selection.Selected.InfoClass = TTask::InfoClass();
    // The list holds a plain pointer, so task has to stay alive until the last use of the menu.
    selection.Selected.Objects = {static_cast<TInfoObject*>(task.get())};
    std::unique_ptr<TTaskLabelMenuManager> menus(
        TTaskLabelMenuManager::CreateForSetLabel({&menu}, selection.Func(), false, {}));
    Item(menu, *menus, 4)->trigger();
    // The label is 4 in the object but still 1 in the table, and the object counts as modified, so
    // a later save by its holder would write it.
    EXPECT_EQ(static_cast<TTask*>(task.get())->LabelID(), 4);
    EXPECT_TRUE(task->Modified());
    EXPECT_EQ(StoredLabel(QStringLiteral("T_Task"), key), 1) << "the caller saves";
    // The 4 can only come from the object, because the database still holds 1.
    EXPECT_EQ(Pressed(menu, *menus), 4);
}

TEST_F(LabelMenuManagerTest, SelectModeTogglesWhatTheCalendarShows)
{
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    // Hidden before the menu is made, so label 3 is the one item expected without a check mark.
    options->SetEventLabelShowInCalendar(3, false);
    QMenu menu;
    std::unique_ptr<TEventLabelMenuManager> menus(TEventLabelMenuManager::CreateForSelectLabels({&menu}));
    EXPECT_EQ(menu.actions().last(), menus->SelectLabelsAction());
    EXPECT_EQ(menus->SelectLabelsAction()->text(), QStringLiteral("&Select Labels..."));
    EXPECT_TRUE(menus->LabelItems(&menu).first()->icon().isNull()) << "no swatches in select mode";
    // Emitted directly rather than through Pressed(), which expects at most one checked item; in
    // this mode many are checked at once.
    emit menu.aboutToShow();
    EXPECT_FALSE(Item(menu, *menus, 3)->isChecked());
    EXPECT_TRUE(Item(menu, *menus, 4)->isChecked());

    int calendarChanges = 0;
    // Adds 1 for a notification that contains the calendar kind and 0 for others, as the bool
    // converts to a number.
    struct TListener : IOptionsObserver {
        int* Count;
        void OptionsModified(TOptionsKinds AKinds) override { *Count += AKinds.Contains(TOptionsKind::okCalendar); }
    } listener;
    // Count has no initial value, so it must be set before the listener is attached and can be
    // called.
    listener.Count = &calendarChanges;
    TOptionsNotificationMgr::Sole()->AttachObserver(&listener);
    // Label 4 goes off and on again. Each click is stored in the options at once and sends one
    // calendar notification, which makes two.
    Item(menu, *menus, 4)->trigger();
    EXPECT_FALSE(options->GetEventLabelShowInCalendar(4));
    Item(menu, *menus, 4)->trigger();
    EXPECT_TRUE(options->GetEventLabelShowInCalendar(4));
    EXPECT_EQ(calendarChanges, 2);

    // the picker gets exactly the shown labels and its answer is shown
    TIntegerDynArray given;
    const TLabelDialogs before = TLabelMenuManager::SetLabelDialogs(
        {{}, [&given](TEventTaskLabelBaseClass, TIntegerDynArray& AIDs) {
             // AIDs works both ways: it arrives with the labels now shown and leaves with the
             // chosen ones. Returning true accepts the choice.
             given = AIDs;
             AIDs = {2, 3};
             return true;
         }});
    menus->SelectLabelsAction()->trigger();
    // The dialogs are set for the whole class, not for one manager. The earlier ones have to come
    // back, because the replacement refers to a local variable of this test.
    TLabelMenuManager::SetLabelDialogs(before);
    // The listener is a local object and must be detached before it goes out of scope.
    TOptionsNotificationMgr::Sole()->DetachObserver(&listener);
    // Builds 1, 2 and 4 to 12: label 3 was hidden at the start, and label 4 is shown again after
    // its two clicks.
    TIntegerDynArray shown{1, 2};
    for (int32_t id = 4; id <= 12; ++id)
        shown << id;
    EXPECT_EQ(given, shown);
    // The answer replaces the whole set: 3 is shown again although it was hidden, and 1 and 4 to
    // 12 are now hidden.
    EXPECT_EQ(options->ShowInCalendarEventLabelIDs(), (TIntegerDynArray{2, 3}));
    // The two clicks gave 2. The picker adds a single notification, however many labels it
    // changes.
    EXPECT_EQ(calendarChanges, 3);
}

// A user who may not edit a record: it is skipped with the message, the
// others get the label.
class LabelMenuManagerRightsTest : public TMultiUserFileTest {
protected:
    // The units are registered after the base has set up, records before views; TearDown() undoes
    // this in reverse.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        // SetInfoShower returns the previous shower, which is kept for TearDown(). The new one
        // refers to this fixture and must not outlive it.
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
    }
    void TearDown() override
    {
        TUserRights::SetInfoShower(FOldShower);
        // A test may stop between closing the file and the next login, so the file is closed only
        // if it is open. This happens while the record and view units are still registered.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Saves the task under whoever is logged in, so LoginAs() has to come first.
    int32_t Task(const QString& AName, bool APrivate)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->EnsureEditMode();
        task->SetContent(AName);
        task->SetIsPrivate(APrivate);
        task->Save();
        return task->Key();
    }
    TUserRightsInfoShower FOldShower;
    QStringList Messages;
};

TEST_F(LabelMenuManagerRightsTest, ARecordTheUserMayNotEditIsSkippedWithTheMessage)
{
    LoginAs(QStringLiteral("BOB"));
    // Both tasks are made while BOB still has his first rights; the public one could not be set up
    // this way later.
    const int32_t shared = Task(QStringLiteral("Shared"), false);
    const int32_t own = Task(QStringLiteral("Bob's"), true);
    DBFile().Close({}, false, false);
    // BOB may no longer edit public records, only his private ones
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    // Starts from the default rights of a common user and takes away this one, so the refusal can
    // be put down to it.
    rights.SetCanEditPublicData(false);
    // The row with C_ID 3 has to be BOB's. The file is closed during the update and opened again
    // by the next login, which then starts with the changed rights.
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 3").arg(static_cast<int32_t>(rights.Value()))});
    LoginAs(QStringLiteral("BOB"));

    QMenu menu;
    TSelection selection;
    selection.Selected.InfoClass = TTask::InfoClass();
    selection.Selected.IDs = {shared, own};
    std::unique_ptr<TTaskLabelMenuManager> menus(
        TTaskLabelMenuManager::CreateForSetLabel({&menu}, selection.Func(), false, {}));
    // The Item() helper belongs to the other fixture, so the item for label 3 is looked up here.
    for (QAction* each : menus->LabelItems(&menu))
        if (each->data().toInt() == 3)
            each->trigger();
    // Two records were selected and one was refused, so exactly one message is expected.
    EXPECT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('|')).toStdString();
    // (BOB reads tasks through their view.)
    EXPECT_EQ(StoredLabel(QStringLiteral("V_Task"), shared), 1);
    // The refused record comes first in the selection, so this also shows that the loop goes on
    // after a refusal.
    EXPECT_EQ(StoredLabel(QStringLiteral("V_Task"), own), 3) << "the others still get the label";
}

} // namespace

namespace {

// The task list's "&Label" sub-menu joins the list's menu for one opening and
// gives the selected tasks the clicked label.
class InfoViewLabelMenuTest : public LabelMenuManagerTest {
protected:
    void SetUp() override
    {
        LabelMenuManagerTest::SetUp();
        RegisterViewUIUnits();
    }
    // The page has to go before the forms are unregistered and before the base fixture takes down
    // the file its data set reads.
    void TearDown() override
    {
        FPage.reset();
        UnregisterStandInInfoViewForms();
        LabelMenuManagerTest::TearDown();
    }
    // A member and not a local of the test, so that TearDown() decides when the page goes, even
    // after a failed assertion.
    std::unique_ptr<TStandInInfoViewForm> FPage;
};

TEST_F(InfoViewLabelMenuTest, TheTaskListsLabelMenuSetsTheSelectedTasksLabel)
{
    const int32_t first = NewRecord(TTask::InfoClass(), QStringLiteral("Water the plants"));
    const int32_t second = NewRecord(TTask::InfoClass(), QStringLiteral("Buy seeds"));
    FPage = std::make_unique<TStandInInfoViewForm>(TTask::InfoClass());
    FPage->EnsureCreated();
    FPage->SetInfoTypeID(TTask::InfoClass()->InfoTypeID());
    FPage->resize(800, 600);
    FPage->show();
    FPage->ShowAllInfos();
    FPage->SetViewType(TGridViewType::gvtTable);
    // Lets the page finish its pending work before its rows are read and selected.
    QApplication::processEvents();
    QMenu listMenu;
    // The menu starts empty, so whatever is in it later was put there by the label sub-menu.
    FPage->SetListPopupMenu(&listMenu);

    TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
    const int keyField = dataSet->FindField(QStringLiteral("C_ID"))->Index();
    TqvGridView* view = FPage->grdListMainView();
    QItemSelectionModel* selection = view->SelectionModel();
    // Still false at the first matching row, which clears any earlier selection and becomes the
    // current row. The second match is only added to the selection.
    bool focused = false;
    // Goes through the rows comparing keys, so the test does not depend on how the list is sorted.
    for (int row = 0; row < dataSet->RecordCount(); ++row) {
        const int32_t key = dataSet->RecordValue(row, keyField).toInt();
        if (key != first && key != second)
            continue;
        selection->select(view->DataController()->index(row, 0),
                          (focused ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                              QItemSelectionModel::Rows);
        if (!focused)
            selection->setCurrentIndex(view->DataController()->index(row, 0), QItemSelectionModel::NoUpdate);
        focused = true;
    }
    QApplication::processEvents();
    ASSERT_EQ(FPage->GetSelectedRecordCount(), 2) << dataSet->RecordCount();

    QAbstractItemView* widget = FPage->grdList()->ViewWidget(FPage->GetCurrGridView());
    // Sends the signal that a right click on the list would cause, with a point in the widget's
    // own coordinates.
    emit widget->customContextMenuRequested(QPoint(5, 5));
    QApplication::processEvents();
    // Asserted before first() is called, which must not be used on an empty list.
    ASSERT_EQ(listMenu.actions().size(), 1);
    QMenu* labels = listMenu.actions().first()->menu();
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->objectName(), QStringLiteral("siTaskLabel"));
    // The sub-menu's owner is looked up through the page, because the test needs its manager to
    // find the item for label 4.
    TInfoViewLabelMenu* owner = TInfoViewLabelMenu::Find(*FPage);
    ASSERT_NE(owner, nullptr);
    QAction* item = Item(*labels, *owner->Manager(), 4);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(StoredLabel(QStringLiteral("T_Task"), first), 4);
    EXPECT_EQ(StoredLabel(QStringLiteral("T_Task"), second), 4);

    listMenu.hide();
    // Emitted by hand, so the sub-menu is told of the closing even if hide() had no visible menu
    // to close.
    emit listMenu.aboutToHide();
    QApplication::processEvents();
    EXPECT_TRUE(listMenu.actions().isEmpty()) << "the sub-menu joins for one opening";
}

} // namespace
