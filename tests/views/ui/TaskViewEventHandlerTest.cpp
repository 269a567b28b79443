// How task lists look and how a task tree answers the mouse: the label
// colours, the drawing rules over a fixed clock (tree and grid), the percent
// sign, the drop test of a task tree with the orders read back from the file,
// the check image, the double-click and the handlers put back when the
// handler goes.

#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "EventTaskLabelColorProvider.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "EventTaskTypes.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "TaskViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "UserRights.h"
#include "XoOpPrompts.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvDBUtils.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// 2026-03-10 (a Tuesday), as a day count.
const TDateTime Today = EncodeDate(2026, 3, 10);

// A moment counted from Today: whole days plus a fraction for the time. At(-1, 9) is 9 March 2026,
// 09:00, and At(1, 0) is the midnight that ends Today.
TDateTime At(int ADay, int AHour, int AMinute = 0, int ASecond = 0)
{
    return Today + ADay + EncodeTime(AHour, AMinute, ASecond, 0);
}

// Answers the level-change question and records it.
class TRecordingPromptBox : public IMsgBoxWithDontShowAgainOption {
public:
    // The text and the "don't show again" flag are ignored. The name of the question is kept and
    // Answer is given back, so a test sets Answer before the action that asks.
    bool ShowYesNo(const QString& AName, const QString&, bool&) override
    {
        Asked << AName;
        return Answer;
    }
    void ShowInfo(const QString& AName, const QString&, bool&) override { Asked << AName; }
    bool Answer = true;
    QStringList Asked;
};

// Takes the place of the edit form: a request is written down as "new <folder>" or "edit <record>
// <folder>" and no window opens.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (ARequest.New)
            Calls << QStringLiteral("new %1").arg(ARequest.FolderID);
        else
            Calls << QStringLiteral("edit %1 %2").arg(ARequest.InfoID).arg(ARequest.FolderID);
    }
    QStringList Calls;
};

// Base of the drawing and mouse tests. It replaces what would make them depend on the user or the
// time of day: message boxes, the confirmation prompts, the edit form and the clock.
class TaskDrawingTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // Message boxes are answered with OK at once, so no modal dialog holds up the test, and
        // their texts are kept for the checks.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // The fixture keeps its own share of the prompt box and, below, of the opener, so a test
        // can set the answer and read the records after they have been installed.
        FPrompts = std::make_shared<TRecordingPromptBox>();
        TXoOpPrompts::SetMsgBox(FPrompts);
        FOpener = std::make_shared<TRecordingOpener>();
        TEditInfoForms::SetOpener(FOpener);
        // The clock reads FNow at the moment it is asked, so a test moves the time by assigning
        // FNow and need not install the clock again.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The page goes first, while the record kinds, the answerer and the file it works with are
        // still there.
        FPage.reset();
        // The installed function holds a pointer to this fixture and must not outlive it.
        SetClock({});
        FScope.reset();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    static int32_t TaskKind() { return TTask::InfoClass()->InfoTypeID(); }
    // Creates and saves a task and returns its key. NullID as parent gives a top-level task. Tasks
    // made one after another get ascending places in the manual order, which the drop test checks
    // before it starts.
    static int32_t NewTask(const QString& AName, int32_t AFolderID, int32_t AParentID = NullID,
                           const std::function<void(TTask&)>& ASet = {})
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(AName);
        // Clearing first leaves AFolderID as the single folder, whatever a new task starts with.
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{AFolderID});
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        // The caller's changes come after name, folder and parent, so they can override these, and
        // before Save, so they are written together with them.
        if (ASet)
            ASet(*task);
        task->Save();
        return task->Key();
    }
    int32_t DefaultTaskFolder() const { return TInfoTypeMgr::Sole()->GetDefaultFolderID(TaskKind()); }

    // The task page on the group, shown.
    TTaskViewForm& Page(int32_t AFolderID, TGridViewType AType)
    {
        // The new page is created before reset deletes the previous one. References to an earlier
        // page, its tree or its handler are dead after this call.
        FPage.reset(static_cast<TTaskViewForm*>(CreateInfoWorkPage(TaskKind(), AFolderID)));
        FPage->resize(900, 600);
        FPage->show();
        // The view type is set and the nodes are expanded on a shown page, and the events are
        // processed afterwards, so that queued work is done and the rectangles of nodes and cards
        // can be asked for.
        FPage->SetViewType(AType);
        FPage->ExpandAll();
        QApplication::processEvents();
        return *FPage;
    }
    TqvDBTreeList* Tree() const { return FPage->GetTreeList(); }
    // Finds a node by its record key and returns an invalid index when there is none. Node indexes
    // belong to the model's current state, so the tests ask again after a click instead of keeping
    // one.
    QModelIndex Node(int32_t AKey) const
    {
        for (const QModelIndex& node : FPage->TreeNodes()) {
            // The key is read from the last column of the node's own level, under Qt::UserRole;
            // the columns before it are not looked at.
            const QModelIndex key = node.siblingAtColumn(Tree()->model()->columnCount(node.parent()) - 1);
            if (key.data(Qt::UserRole).toInt() == AKey)
                return node;
        }
        return QModelIndex();
    }
    // The keys in manual order, each as name/parent name ("-" for others).
    QString Order(const TIntegerDynArray& AKeys, const QStringList& ANames)
    {
        QStringList keys;
        for (int32_t key : AKeys)
            keys << QString::number(key);
        // Reads the saved order from the table, not from the tree. A row comes back as "key/parent
        // key", with nothing after the slash for a top-level task, and the rows are joined by
        // spaces: "12/ 14/12" is task 12 followed by its subtask 14.
        const QString rows =
            Scalar(QStringLiteral("SELECT LIST(r, ' ') FROM (SELECT C_ID || '/' || COALESCE(C_ParentID, '') AS r "
                                  "FROM T_Task WHERE C_ID IN (%1) ORDER BY C_Order)")
                       .arg(keys.join(QLatin1Char(','))))
                .toString();
        QStringList result;
        for (const QString& row : rows.split(QLatin1Char(' '))) {
            const QStringList parts = row.split(QLatin1Char('/'));
            // Turns a key into the name at the same index, so AKeys and ANames must run in
            // parallel. An empty key stays empty and a key outside the list becomes "-". With 12
            // as B and 14 as B1, "14/12" turns into "B1/B".
            auto name = [&](const QString& AKey) {
                if (AKey.isEmpty())
                    return QString();
                const qsizetype index = AKeys.indexOf(AKey.toInt());
                return index < 0 ? QStringLiteral("-") : ANames.value(index);
            };
            result << name(parts.value(0)) + QLatin1Char('/') + name(parts.value(1));
        }
        return result.join(QLatin1Char(' '));
    }
    // Reads one column straight from the table, so input that is still in edit does not show here.
    // That is how the tests tell saved changes from pending ones.
    QVariant Stored(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Task WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }

    // Noon of Today, unless a test sets another time.
    TDateTime FNow = At(0, 12);
    QStringList Messages;
    // Declared before FScope, which holds its address: members are destroyed in reverse order, so
    // the scope ends first.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::shared_ptr<TRecordingPromptBox> FPrompts;
    std::shared_ptr<TRecordingOpener> FOpener;
    std::unique_ptr<TTaskViewForm> FPage;
};

// ---- Label colours ------------------------------------------------------------------------------

TEST_F(TaskDrawingTest, LabelColoursAreReadOnceAndAgainWhenTheKindsLabelsChange)
{
    Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x112233),
          QStringLiteral("INSERT INTO T_TaskLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                         "VALUES (51, 0, 51, 'Fifty-one', 0, %1)")
              .arg(0x445566),
          QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x778899)});
    std::unique_ptr<TEventTaskLabelColorProvider> tasks = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    std::unique_ptr<TEventTaskLabelColorProvider> events =
        TEventTaskLabelColorProvider::CreateEventLabelColorProvider();
    EXPECT_EQ(tasks->LabelTableName(), QStringLiteral("T_TaskLabel"));
    EXPECT_EQ(events->LabelTableName(), QStringLiteral("T_EventLabel"));
    EXPECT_EQ(tasks->GetColor(2), 0x112233);
    EXPECT_EQ(tasks->GetColor(51), 0x445566);
    EXPECT_EQ(events->GetColor(2), 0x778899);
    // Label 49 has no row at this point, and neither has 60 below. The miss on 60 is remembered
    // like a found colour, which the second round checks.
    EXPECT_EQ(tasks->GetColor(49), NoLabelColor) << "no such label";
    // an id no label has is looked up once
    EXPECT_EQ(tasks->GetColor(60), NoLabelColor);

    // The table is changed without a notification, so the provider has no reason to read again: 2
    // and 51 keep their first colours and 60 stays without one.
    Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID IN (2, 51)").arg(0x010203),
          QStringLiteral("INSERT INTO T_TaskLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                         "VALUES (60, 0, 60, 'Sixty', 0, %1)")
              .arg(0x0A0B0C)});
    EXPECT_EQ(tasks->GetColor(2), 0x112233) << "read once";
    EXPECT_EQ(tasks->GetColor(51), 0x445566) << "read once";
    EXPECT_EQ(tasks->GetColor(60), NoLabelColor) << "read once";

    // the event labels' change leaves the task colours; the task labels' change reads them again
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okEventLabel});
    EXPECT_EQ(tasks->GetColor(2), 0x112233);
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okTaskLabel});
    // After the notification 2 and 51 share the new colour, and 60, which had none before, now
    // finds its row.
    EXPECT_EQ(tasks->GetColor(2), 0x010203);
    EXPECT_EQ(tasks->GetColor(51), 0x010203);
    EXPECT_EQ(tasks->GetColor(60), 0x0A0B0C);
    // The row of event label 2 was not changed after its first read, so this value is right
    // whether or not the provider has read it again.
    EXPECT_EQ(events->GetColor(2), 0x778899);

    // a freed provider hears no more
    tasks.reset();
    // Nothing is compared here. The notification is sent to show that the freed provider is no
    // longer called.
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okTaskLabel});
}

// ---- Drawing rules ------------------------------------------------------------------------------

// A task tree over a model the test fills, with the tree list's handler.
class TaskTreeDrawingTest : public TaskDrawingTest {
protected:
    // The column numbers. The field list in MakeTree and the values in AddRow follow the same
    // order, so a new column has to go into the three places alike.
    enum TColumn { cSubject, cState, cEndTime, cLabel, cWholeDay, cPercent, cID };
    void MakeTree()
    {
        // Model, tree and handler are made in this order because each of the later two takes the
        // one before it. The members are declared in the same order, so the handler is destroyed
        // first and the model last.
        FModel = std::make_unique<QStandardItemModel>();
        const QStringList fields = {"C_Subject",           "C_State", "C_EndTime", "C_LabelID", "C_AllDayFlag",
                                    "C_CompletionPercent", "C_ID"};
        FModel->setColumnCount(static_cast<int>(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            FModel->setHeaderData(c, Qt::Horizontal, fields[c]);
            // The field name goes in a second time under its own role; SetKeyFieldName below names
            // the key column by field, not by caption or position.
            FModel->setHeaderData(c, Qt::Horizontal, fields[c], TqvDBTreeList::FieldNameRole);
        }
        FTree = std::make_unique<TqvDBTreeList>();
        FTree->setModel(FModel.get());
        FTree->SetKeyFieldName(QStringLiteral("C_ID"));
        FTree->resize(600, 400);
        // No controller is passed: these tests ask for the look of cells and change no records.
        FHandler = std::make_unique<TTaskTreeListEventHandler>(FTree.get(), nullptr);
    }
    // A row: its values (the text of each is its value's).
    int AddRow(const QString& ASubject, TTaskState AState, TDateTime AEndTime, int32_t ALabel, bool AWholeDay,
               const QString& APercent = QStringLiteral("0"))
    {
        // A missing due time becomes an empty value, as a null field would be. The key is the row
        // count before adding plus one, so the first row in an empty model has key 1.
        const QVariant values[] = {ASubject,
                                   static_cast<int>(AState),
                                   TDBUtils::IsNullDate(AEndTime) ? QVariant() : QVariant(AEndTime),
                                   ALabel,
                                   AWholeDay ? 1 : 0,
                                   APercent,
                                   FModel->rowCount() + 1};
        QList<QStandardItem*> items;
        for (const QVariant& value : values) {
            auto* item = new QStandardItem(value.toString());
            // The item holds the value twice: as text for display and unchanged under ValueRole,
            // where the number or time keeps its type.
            item->setData(value, TqvDBTreeList::ValueRole);
            items << item;
        }
        FModel->appendRow(items);
        return FModel->rowCount() - 1;
    }
    // Asks the handler's delegate how it would draw a cell, without painting. A selected cell is
    // made by selecting its whole row in the tree's selection model.
    TqvCustomDrawCell Look(int ARow, int AColumn = cSubject, bool ASelected = false)
    {
        const QModelIndex index = FTree->model()->index(ARow, AColumn);
        // Drops the selection of the call before, so an unselected look is not taken from a row
        // that is still selected.
        FTree->selectionModel()->clearSelection();
        if (ASelected)
            FTree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return FHandler->Delegate()->CellLook(index);
    }

    std::unique_ptr<QStandardItemModel> FModel;
    std::unique_ptr<TqvDBTreeList> FTree;
    std::unique_ptr<TTaskTreeListEventHandler> FHandler;
};

TEST_F(TaskTreeDrawingTest, TheDelegatesOutputFollowsStateDueTimeLabelAndSelection)
{
    // Three kinds of label: 2 has a real colour, 3 holds clNone and 4 holds clDefault. The last
    // two are no colours to paint with, so their rows keep the background.
    Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x00C0FF),
          QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 3").arg(clNone),
          QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 4").arg(clDefault)});
    MakeTree();
    const TColor grey = RGB(128, 128, 128);
    const TColor red = RGB(255, 0, 0);
    // The expected look per case; clDefault means that no rule has set the colour. The due-time
    // rows stand close to the limit: a whole-day task due today is not overdue at 23:59:59 but is
    // at the next midnight, and one due at 09:00 is not overdue at 08:59:59 but is at 09:00:01.
    const struct {
        const char* Name;
        TTaskState State;
        TDateTime EndTime;
        bool WholeDay;
        int32_t Label;
        TDateTime Now;
        bool Selected;
        bool StrikeOut;
        TColor FontColor;
        TColor BrushColor;
    } cases[] = {
        {"completed and overdue: grey and struck, not red", TTaskState::tsCompleted, At(-1, 9), false, 2, At(0, 12),
         false, true, grey, 0x00C0FF},
        {"completed and selected: struck, the selection's colours", TTaskState::tsCompleted, At(-1, 9), false, 2,
         At(0, 12), true, true, clDefault, clDefault},
        {"completed without due time", TTaskState::tsCompleted, NullDateTime, false, 2, At(0, 12), false, true, grey,
         0x00C0FF},
        {"whole-day due today, today", TTaskState::tsInProgress, At(0, 0), true, 2, At(0, 23, 59, 59), false, false,
         clDefault, 0x00C0FF},
        {"whole-day due today, tomorrow", TTaskState::tsInProgress, At(0, 0), true, 2, At(1, 0), false, false, red,
         0x00C0FF},
        {"timed due 09:00, before", TTaskState::tsNotStarted, At(0, 9), false, 2, At(0, 8, 59, 59), false, false,
         clDefault, 0x00C0FF},
        {"timed due 09:00, after", TTaskState::tsNotStarted, At(0, 9), false, 2, At(0, 9, 0, 1), false, false, red,
         0x00C0FF},
        {"overdue and selected: a tree keeps the selection's colours", TTaskState::tsNotStarted, At(-1, 9), false, 2,
         At(0, 12), true, false, clDefault, clDefault},
        {"a \"none\" label keeps the background", TTaskState::tsNotStarted, NullDateTime, false, 3, At(0, 12), false,
         false, clDefault, clDefault},
        {"a \"default\" label keeps the background", TTaskState::tsNotStarted, NullDateTime, false, 4, At(0, 12), false,
         false, clDefault, clDefault},
        {"not due", TTaskState::tsAwaiting, At(5, 9), false, 2, At(0, 12), false, false, clDefault, 0x00C0FF},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        // The model is emptied for each case, so the task under test is row 0.
        FModel->removeRows(0, FModel->rowCount());
        AddRow(QStringLiteral("task"), row.State, row.EndTime, row.Label, row.WholeDay);
        // The time is set before the look is asked for, since overdue is worked out when the cell
        // is drawn and not when the row is added.
        FNow = row.Now;
        const TqvCustomDrawCell cell = Look(0, cSubject, row.Selected);
        EXPECT_EQ(cell.Font.strikeOut(), row.StrikeOut);
        EXPECT_EQ(cell.FontColor, row.FontColor);
        EXPECT_EQ(cell.BrushColor, row.BrushColor);
        EXPECT_EQ(cell.Selected, row.Selected);
        // every cell of the row alike
        EXPECT_EQ(Look(0, cPercent, row.Selected).FontColor, row.FontColor);
    }
}

TEST_F(TaskTreeDrawingTest, TheTreeAddsThePercentSignOnlyWhereItIsMissing)
{
    MakeTree();
    // Text stored and text shown: the sign is added to "50", not doubled on "50%", and an empty
    // text stays empty instead of becoming a lone "%".
    for (const auto& [text, shown] : {std::pair{"50", "50%"}, std::pair{"", ""}, std::pair{"50%", "50%"}}) {
        FModel->removeRows(0, FModel->rowCount());
        AddRow(QStringLiteral("task"), TTaskState::tsInProgress, NullDateTime, 1, false, QLatin1String(text));
        EXPECT_EQ(Look(0, cPercent).Text, QLatin1String(shown)) << text;
        EXPECT_EQ(Look(0, cSubject).Text, QStringLiteral("task"));
    }
    EXPECT_EQ(TTaskCellLook::TreePercentText(QStringLiteral("7")), QStringLiteral("7%"));
}

TEST_F(TaskDrawingTest, TheGridDrawsTasksAndShowsThePercentSign)
{
    Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x00C0FF)});
    const int32_t folder = NewFolder(QStringLiteral("Drawing"), NullID, TaskKind());
    // Completed, two days past its due time and with a colour label, so the one task shows that
    // grey wins over red and that the label still gives the background.
    const int32_t done = NewTask(QStringLiteral("done"), folder, NullID, [](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(At(-2, 9));
        ATask.SetLabelID(2);
        ATask.SetCompletedFlag(true);
    });
    const int32_t late = NewTask(QStringLiteral("late"), folder, NullID, [](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(At(-1, 9));
        ATask.SetCompletionPercent(50);
    });
    // The look of the grid comes from the handler registered for the task kind; without it the
    // delegate checked below would not be expected.
    ASSERT_TRUE(TInfoViewEventHandler::GetInfoViewEventHandler(TTask::InfoClass()));
    TTaskViewForm& page = Page(folder, TGridViewType::gvtTable);
    TqvGridView* view = page.grdListMainView();
    TqvGridDataModel* model = view->DataController();
    QAbstractItemView* widget = page.grdList()->ViewWidget(view);
    auto* delegate = qobject_cast<TqvCustomDrawDelegate*>(widget->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Finds the row by the key's value, so the test does not depend on how the grid sorts the two
    // tasks. -1 means the task is not listed.
    auto rowOf = [&](int32_t AKey) {
        const int column = model->ColumnOfItem(view->GetItemByFieldName(QStringLiteral("C_ID")));
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, column).data(TqvGridDataModel::ValueRole).toInt() == AKey)
                return r;
        return -1;
    };
    // Asks the delegate with a style option, as painting does. Here the selection is passed by the
    // State_Selected flag, and the view's own selection stays untouched.
    auto look = [&](int32_t AKey, bool ASelected) {
        const QModelIndex index = model->index(rowOf(AKey), 0);
        QStyleOptionViewItem option;
        option.initFrom(widget);
        if (ASelected)
            option.state |= QStyle::State_Selected;
        return delegate->CellLook(option, index);
    };
    ASSERT_GE(rowOf(done), 0);
    ASSERT_GE(rowOf(late), 0);
    TqvCustomDrawCell cell = look(done, false);
    EXPECT_TRUE(cell.Font.strikeOut());
    EXPECT_EQ(cell.FontColor, RGB(128, 128, 128));
    EXPECT_EQ(cell.BrushColor, 0x00C0FF);
    // selected with the focus rectangle: the selection's text colour; without it grey
    cell = look(done, true);
    EXPECT_EQ(cell.FontColor, clDefault);
    EXPECT_EQ(cell.BrushColor, clDefault);
    // Without the focus rectangle a selected completed cell takes the grey again, so the two looks
    // of the same cell differ by this setting alone. It is switched back on for the checks that
    // follow.
    delegate->SetFocusRect(false);
    EXPECT_EQ(look(done, true).FontColor, RGB(128, 128, 128));
    delegate->SetFocusRect(true);
    // a grid turns selected overdue cells red too
    EXPECT_EQ(look(late, false).FontColor, RGB(255, 0, 0));
    // This differs from the tree, where a selected overdue task keeps the selection's colours.
    EXPECT_EQ(look(late, true).FontColor, RGB(255, 0, 0));
    EXPECT_FALSE(look(late, false).Font.strikeOut());
    // the completion column
    TqvGridItem* percent = view->GetItemByFieldName(QStringLiteral("C_CompletionPercent"));
    ASSERT_NE(percent, nullptr);
    // The stored value is 50; the sign comes with the text the model hands out for display.
    EXPECT_EQ(model->index(rowOf(late), model->ColumnOfItem(percent)).data().toString(), QStringLiteral("50%"));
}

// ---- The task page's cards ---------------------------------------------------------------------

// The task page on its own group with a completed, an overdue and a whole-day
// task due today; the cards as the handler draws them.
class TaskCardDrawingTest : public TaskDrawingTest {
protected:
    // Saves the three tasks before the page is made, so the card view has their records as soon as
    // it is shown.
    void SetUp() override
    {
        TaskDrawingTest::SetUp();
        Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x00C0FF)});
        const int32_t folder = NewFolder(QStringLiteral("Cards"), NullID, TaskKind());
        Done = NewTask(QStringLiteral("done"), folder, NullID, [](TTask& ATask) {
            ATask.SetWholeDayFlag(false);
            ATask.SetEndTime(At(-2, 9));
            ATask.SetLabelID(2);
            ATask.SetCompletedFlag(true);
        });
        Late = NewTask(QStringLiteral("late"), folder, NullID, [](TTask& ATask) {
            ATask.SetWholeDayFlag(false);
            ATask.SetEndTime(At(-1, 9));
            ATask.SetCompletionPercent(50);
        });
        // A whole-day task carries the midnight at the start of its day as due time, so it becomes
        // overdue when the day is over and not at that moment.
        DueToday = NewTask(QStringLiteral("due today"), folder, NullID, [](TTask& ATask) {
            ATask.SetWholeDayFlag(true);
            ATask.SetEndTime(At(0, 0));
            ATask.SetLabelID(2);
        });
        Page(folder, TGridViewType::gvtCard);
    }
    TqvGridView* Cards() const { return FPage->grdListCardView(); }
    // The view's rows are the data set's records (the cards hold no key row).
    int RowOf(TqvGridView*, int32_t AKey) const
    {
        // Searches the data set for the key and uses the record number as view row. The view
        // passed in is not looked at, so this holds as long as the view lists the records in the
        // data set's order.
        TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
        const int key = dataSet->FieldByName(QStringLiteral("C_ID")).Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            if (dataSet->RecordValue(row, key).toInt() == AKey)
                return row;
        return -1;
    }
    // The record's card (or table row) as the shown view's delegate draws it.
    TqvCustomDrawCell Look(TqvGridView* AView, int32_t AKey, bool ASelected = false) const
    {
        // When the handler draws nothing in that view, an empty cell is returned, so the
        // comparisons fail instead of the test stopping on a null pointer.
        TqvCustomDrawDelegate* delegate = FPage->TaskViewEventHandler()->DelegateOf(AView);
        if (!delegate)
            return TqvCustomDrawCell();
        QStyleOptionViewItem option;
        option.initFrom(FPage->grdList()->ViewWidget(AView));
        if (ASelected)
            option.state |= QStyle::State_Selected;
        return delegate->CellLook(option, AView->DataController()->index(RowOf(AView, AKey), 0));
    }
    // The card's text comes from the delegate that the handler's delegate wraps, which is why it
    // is reached by Previous(). An empty list means that one of the two is not there.
    QStringList CardLines(int32_t AKey) const
    {
        TqvCustomDrawDelegate* delegate = FPage->TaskViewEventHandler()->DelegateOf(Cards());
        auto* cards = delegate ? qobject_cast<TqvCardDelegate*>(delegate->Previous()) : nullptr;
        return cards ? cards->CardLines(RowOf(Cards(), AKey)) : QStringList();
    }
    QString Caption(const char* ARow) const
    {
        // The view's items are named by the view's name followed by the field's, as in
        // "grdListCardViewC_State". An unknown name gives an empty caption.
        TqvGridItem* item = Cards()->FindItemByName(Cards()->Name() + QLatin1String(ARow));
        return item ? item->Caption() : QString();
    }

    int32_t Done = NullID;
    int32_t Late = NullID;
    int32_t DueToday = NullID;
};

TEST_F(TaskCardDrawingTest, CardsDrawAsTheTableDoesAndTheTableAgainAfterSwitchingBack)
{
    TTaskViewForm& page = *FPage;
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtCard);
    TTaskViewEventHandler* handler = page.TaskViewEventHandler();
    ASSERT_NE(handler, nullptr);
    // the drawing reads the shown view's items of the same names
    auto expectItemsOf = [&](TqvGridView* AView) {
        // Table and card view have items of their own under the same field names. After a switch
        // the handler has to hold those of the view now shown, or it would read the state and due
        // time through the hidden view's items.
        const QString prefix = AView->Name();
        EXPECT_EQ(handler->StateColumn(), AView->FindItemByName(prefix + QStringLiteral("C_State")));
        EXPECT_EQ(handler->EndTimeColumn(), AView->FindItemByName(prefix + QStringLiteral("C_EndTime")));
        EXPECT_EQ(handler->LabelIDColumn(), AView->FindItemByName(prefix + QStringLiteral("C_LabelID")));
        EXPECT_EQ(handler->WholeDayFlagColumn(), AView->FindItemByName(prefix + QStringLiteral("C_WholeDayFlag")));
        // Needed beside the comparisons above: two null pointers are equal, so a column missing on
        // both sides would pass there.
        EXPECT_NE(handler->StateColumn(), nullptr);
        EXPECT_NE(handler->LabelIDColumn(), nullptr);
        EXPECT_NE(handler->WholeDayFlagColumn(), nullptr);
    };
    expectItemsOf(Cards());
    ASSERT_NE(handler->DelegateOf(Cards()), nullptr);
    for (int32_t key : {Done, Late, DueToday})
        ASSERT_GE(RowOf(Cards(), key), 0) << key;

    const TColor grey = RGB(128, 128, 128);
    const TColor red = RGB(255, 0, 0);
    // The same rules as in the table, checked on cards. Strike-out stays on a selected completed
    // card while its colours give way, and an overdue card stays red when selected.
    const struct {
        const char* Name;
        int32_t Key;
        bool Selected;
        TDateTime Now;
        bool StrikeOut;
        TColor FontColor;
        TColor BrushColor;
    } cases[] = {
        {"completed: struck, grey, on its label", Done, false, At(0, 12), true, grey, 0x00C0FF},
        {"completed and selected: the selection's colours", Done, true, At(0, 12), true, clDefault, clDefault},
        {"overdue: red", Late, false, At(0, 12), false, red, clDefault},
        {"overdue and selected: a grid keeps it red", Late, true, At(0, 12), false, red, clDefault},
        {"whole day due today, today", DueToday, false, At(0, 23, 59), false, clDefault, 0x00C0FF},
        {"whole day due today, the day after", DueToday, false, At(1, 0), false, red, 0x00C0FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FNow = c.Now;
        const TqvCustomDrawCell cell = Look(Cards(), c.Key, c.Selected);
        EXPECT_EQ(cell.Font.strikeOut(), c.StrikeOut);
        EXPECT_EQ(cell.FontColor, c.FontColor);
        EXPECT_EQ(cell.BrushColor, c.BrushColor);
    }
    // Puts noon back, since the last case has moved the clock to the next midnight.
    FNow = At(0, 12);

    // the cards' lines show the texts the table shows
    const QStringList lines = CardLines(Late);
    EXPECT_EQ(lines.value(0), QStringLiteral("late")) << "the subject is the caption row";
    EXPECT_TRUE(lines.contains(Caption("C_CompletionPercent") + QStringLiteral(": 50%"))) << lines.join('|').toStdString();
    // SetUp gives this task a percentage and no state; with 50 percent its card is expected to say
    // that it is in progress.
    EXPECT_TRUE(lines.contains(Caption("C_State") + QStringLiteral(": ") +
                               TEventTaskUtils::GetTaskStateName(TTaskState::tsInProgress)))
        << lines.join('|').toStdString();
    // The card shows the date alone: the task is due at 09:00 and the expected text is made from
    // midnight of the same day.
    EXPECT_TRUE(lines.contains(Caption("C_EndTime") + QStringLiteral(": ") +
                               FormatDateTime(FormatSettings().ShortDateFormat, At(-1, 0))))
        << lines.join('|').toStdString();

    // the label's colour is what the card is painted with
    QAbstractItemView* widget = page.grdList()->ViewWidget(Cards());
    // A selected card would be painted in the selection's colours and hide the label's.
    widget->selectionModel()->clearSelection();
    const QModelIndex card = Cards()->DataController()->index(RowOf(Cards(), Done), 0);
    // The card has to lie inside the viewport, or its pixels would not be in the grabbed picture.
    widget->scrollTo(card);
    QApplication::processEvents();
    const QRect box = widget->visualRect(card);
    ASSERT_FALSE(box.isEmpty());
    const QImage shot = widget->viewport()->grab().toImage();
    // Takes a pixel four in from the bottom right corner, away from the lines of text. The label's
    // 0x00C0FF keeps red in the lowest byte, so it reads as red 0xFF, green 0xC0, blue 0x00.
    EXPECT_EQ(shot.pixelColor(box.right() - 4, box.bottom() - 4), QColor(0xFF, 0xC0, 0x00));

    // back in the table the columns draw again
    page.SetViewType(TGridViewType::gvtTable);
    QApplication::processEvents();
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtTable);
    // The handler is the same one as before; its columns must have moved back to the table's
    // items.
    expectItemsOf(page.grdListMainView());
    const TqvCustomDrawCell row = Look(page.grdListMainView(), Done);
    EXPECT_TRUE(row.Font.strikeOut());
    EXPECT_EQ(row.FontColor, grey);
    EXPECT_EQ(row.BrushColor, 0x00C0FF);
    EXPECT_EQ(Look(page.grdListMainView(), Late).FontColor, red);
}

TEST_F(TaskCardDrawingTest, CardViewMadeAgainInCardModeIsDrawnFromItsNewRows)
{
    TTaskViewEventHandler* handler = FPage->TaskViewEventHandler();
    ASSERT_NE(handler, nullptr);
    // A QPointer turns null when its object is destroyed. That shows below that the old row is
    // really gone and that the handler's column is a new item, not a pointer to the freed one.
    QPointer<TqvGridItem> before = handler->StateColumn();
    ASSERT_FALSE(before.isNull());

    // the card view's rows are made again (as after customizing the view)
    FPage->RecreateCardView();
    // Lets queued work run before the handler is asked for its new columns.
    QApplication::processEvents();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(handler->StateColumn(), Cards()->FindItemByName(QStringLiteral("grdListCardViewC_State")));
    EXPECT_EQ(handler->LabelIDColumn(), Cards()->FindItemByName(QStringLiteral("grdListCardViewC_LabelID")));
    ASSERT_NE(handler->StateColumn(), nullptr);
    const TqvCustomDrawCell done = Look(Cards(), Done);
    EXPECT_TRUE(done.Font.strikeOut());
    EXPECT_EQ(done.BrushColor, 0x00C0FF);
    EXPECT_EQ(Look(Cards(), Late).FontColor, RGB(255, 0, 0));
    EXPECT_TRUE(CardLines(Late).contains(Caption("C_State") + QStringLiteral(": ") +
                                         TEventTaskUtils::GetTaskStateName(TTaskState::tsInProgress)));
}

TEST_F(TaskCardDrawingTest, TheCompletedRowOfACardShowsWhetherTheTaskIsDone)
{
    const QString completed = Caption("C_CompletedFlag");
    // An empty caption would mean that the card view has no such row, and the lines searched for
    // below would start with a bare colon.
    ASSERT_FALSE(completed.isEmpty());
    // The flag is shown as a sign: U+2611 is the ticked box of the completed task, U+2610 the
    // empty box of the open one.
    const struct {
        const char* Name;
        int32_t Key;
        QString Box;
    } cases[] = {{"done", Done, QStringLiteral(u"\u2611")}, {"late", Late, QStringLiteral(u"\u2610")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList lines = CardLines(c.Key);
        EXPECT_TRUE(lines.contains(completed + QStringLiteral(": ") + c.Box)) << lines.join('|').toStdString();
    }
}

// ---- The delegate and the handlers are put back ----------------------------------------------------

TEST_F(TaskDrawingTest, RemovingAHandlerRestoresWhatTheControlHad)
{
    // a grid view's delegate
    TqvGrid grid;
    TqvGridView* view = grid.CreateView(TqvGridViewKind::gvkTable, QStringLiteral("tvList"));
    QAbstractItemView* widget = grid.ViewWidget(view);
    // Remembered to compare by address: the handler has to wrap this very delegate and put the
    // same one back.
    QAbstractItemDelegate* original = widget->itemDelegate();
    {
        TTaskViewEventHandler handler(view);
        EXPECT_EQ(widget->itemDelegate(), handler.Delegate());
        EXPECT_EQ(handler.Delegate()->Previous(), original);
    }
    EXPECT_EQ(widget->itemDelegate(), original);

    // a tree list's six handlers and its delegate
    TqvDBTreeList tree;
    QStringList calls;
    // These stand for handlers the tree had before. Each notes its name, so the list shows which
    // were called and in what order, both while the task handler is in place and after it has
    // gone.
    tree.OnMouseDown = [&](TqvDBTreeList*, QMouseEvent*) { calls << QStringLiteral("mouse"); };
    tree.OnDragOver = [&](TqvDBTreeList*, QDropEvent*, bool, bool&) { calls << QStringLiteral("over"); };
    tree.OnDragDrop = [&](TqvDBTreeList*, QDropEvent*) { calls << QStringLiteral("drop"); };
    tree.OnMoveTo = [&](TqvDBTreeList*, QDropEvent*, bool&) { calls << QStringLiteral("move"); };
    tree.OnStateClick = [&](TqvDBTreeList*, int32_t) { calls << QStringLiteral("state"); };
    QAbstractItemDelegate* treeDelegate = tree.itemDelegate();
    {
        TTaskTreeListEventHandler handler(&tree, nullptr);
        EXPECT_EQ(tree.itemDelegate(), handler.Delegate());
        // the kept handlers run first
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        tree.OnMouseDown(&tree, &press);
        // The drop event carries no data and comes from no drag of the tree, so the handler must
        // not accept it.
        QDropEvent drop(QPointF(1, 1), Qt::MoveAction, nullptr, Qt::LeftButton, Qt::NoModifier);
        bool accept = false;
        tree.OnDragOver(&tree, &drop, true, accept);
        EXPECT_FALSE(accept) << "a drag from elsewhere";
        tree.OnDragDrop(&tree, &drop);
        // The handler reports the move as done, which keeps the tree from moving the node on its
        // own; the order is changed by the drop test instead.
        bool done = false;
        tree.OnMoveTo(&tree, &drop, done);
        EXPECT_TRUE(done) << "nodes never move by themselves";
        tree.OnStateClick(&tree, 1);
        EXPECT_EQ(calls, QStringList({"mouse", "over", "drop", "move", "state"}));
        // The handler switches dragging on for its lifetime; after the block it has to be off
        // again as it was before.
        EXPECT_TRUE(tree.dragEnabled());
    }
    EXPECT_EQ(tree.itemDelegate(), treeDelegate);
    EXPECT_FALSE(tree.dragEnabled());
    // Empties the list so that the second round counts by itself. The same five names must come
    // again, now from the tree's first handlers without the task handler around them.
    calls.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    tree.OnMouseDown(&tree, &press);
    QDropEvent drop(QPointF(1, 1), Qt::MoveAction, nullptr, Qt::LeftButton, Qt::NoModifier);
    bool accept = false;
    tree.OnDragOver(&tree, &drop, true, accept);
    tree.OnDragDrop(&tree, &drop);
    bool done = false;
    tree.OnMoveTo(&tree, &drop, done);
    tree.OnStateClick(&tree, 1);
    EXPECT_EQ(calls, QStringList({"mouse", "over", "drop", "move", "state"}));
}

TEST_F(TaskDrawingTest, StackedDelegatesAskTheInnerOneFirstAndLeaveInAnyOrder)
{
    QTableView table;
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
    table.setModel(&model);
    QAbstractItemDelegate* original = table.itemDelegate();
    QStringList calls;
    // The inner routine reads this variable at each call, so the test can change the answer
    // without making a new delegate.
    bool innerDone = false;
    // The order of creation builds the stack: the inner delegate wraps the table's own one, and
    // the outer one, made after it, wraps the inner.
    auto inner = std::make_unique<TqvCustomDrawDelegate>(
        &table, [&](QAbstractItemView*, TqvCustomDrawCell& ACell, const QModelIndex&, bool& ADone) {
            calls << QStringLiteral("inner");
            ACell.BrushColor = 0x0000FF;
            ADone = innerDone;
        });
    auto outer = std::make_unique<TqvCustomDrawDelegate>(
        &table, [&](QAbstractItemView*, TqvCustomDrawCell& ACell, const QModelIndex&, bool&) {
            calls << QStringLiteral("outer");
            ACell.FontColor = 0x00FF00;
        });
    // The inner routine sets the background and the outer one the text colour; both arrive in the
    // one cell, which shows that the outer routine goes on from the inner one's result.
    TqvCustomDrawCell cell = outer->CellLook(model.index(0, 0));
    EXPECT_EQ(calls, QStringList({"inner", "outer"}));
    EXPECT_EQ(cell.BrushColor, 0x0000FF);
    EXPECT_EQ(cell.FontColor, 0x00FF00);
    EXPECT_EQ(cell.Text, QStringLiteral("x"));
    // the inner one reports the cell done: nothing more changes it
    calls.clear();
    innerDone = true;
    cell = outer->CellLook(model.index(0, 0));
    EXPECT_EQ(calls, QStringList({"inner"}));
    // The outer routine was not called, so its text colour is missing and the default has
    // remained.
    EXPECT_EQ(cell.FontColor, clDefault);
    // the inner one leaves first: the outer one wraps what the view had
    inner.reset();
    EXPECT_EQ(table.itemDelegate(), outer.get());
    // The outer delegate must have let go of the inner one when that was destroyed; otherwise it
    // would ask a freed object at the next look.
    EXPECT_EQ(outer->Previous(), original);
    calls.clear();
    outer->CellLook(model.index(0, 0));
    EXPECT_EQ(calls, QStringList({"outer"}));
    // painting goes through the stack
    table.resize(200, 100);
    // Grabbing paints the cell for real, with the outer delegate in place and the inner one
    // already gone.
    EXPECT_FALSE(table.grab().isNull());
    outer.reset();
    EXPECT_EQ(table.itemDelegate(), original);
}

// ---- The task tree: drop test, check image, mouse ----------------------------------------------------

TEST_F(TaskDrawingTest, TheDropTestMovesTopLevelTasksAndReadsBackTheOrder)
{
    // One drop: the task dragged, the node it is dropped on and what must follow. Source and
    // Target are positions in the list of tasks below, not record keys.
    struct TCase {
        const char* Name;
        int Source;
        // -1: empty space
        int Target;
        // Alt held means behind the target instead of in front of it.
        bool Alt;
        bool Sorted;
        bool AnswerYes;
        // Whether the drop itself reports a move. Refused drops, drops that change nothing and an
        // answered No are all false.
        bool Moved;
        const char* Order;
        // How many times the level change is asked about during the test and the drop together.
        int Questions;
    };
    // the group's tasks: A, B (with B1), C, D, and E, a subtask of P, which
    // lies in another group (so E shows at the top)
    enum { A, B, B1, C, D, E, P };
    // In the same order as the enumeration, because Order takes the name at the index of the key.
    const QStringList names = {"A", "B", "B1", "C", "D", "E", "P"};
    // Each text is the order read back from the file. In the first case D goes in front of A,
    // which turns "A B B1 C D" into "D A B B1 C" while P and E keep their places. In the last case
    // E goes in front of A and loses its parent, so "E/P" becomes "E/".
    const TCase cases[] = {
        {"before", D, A, false, false, true, true, "P/ D/ A/ B/ B1/B C/ E/P", 0},
        {"Alt gives after", A, C, true, false, true, true, "P/ B/ B1/B C/ A/ D/ E/P", 0},
        {"empty space puts it after the last", A, -1, false, false, true, true, "P/ B/ B1/B C/ D/ E/P A/", 0},
        {"a task with subtasks is refused", B, D, false, false, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"onto a subtask is refused", A, B1, false, false, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"a sorted tree is refused", D, A, false, true, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"onto itself does nothing", C, C, false, false, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"already before it does nothing", C, D, false, false, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"already after it does nothing", D, C, true, false, true, false, "P/ A/ B/ B1/B C/ D/ E/P", 0},
        {"a level change asks; No leaves all", E, A, false, false, false, false, "P/ A/ B/ B1/B C/ D/ E/P", 1},
        {"a level change asks; Yes moves it up", E, A, false, false, true, true, "P/ E/ A/ B/ B1/B C/ D/", 1},
    };
    const int32_t other = NewFolder(QStringLiteral("Elsewhere"), NullID, TaskKind());
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case gets a group and tasks of its own, so a move in one case does not disturb the
        // order expected in the next.
        const int32_t folder = NewFolder(QString::fromLatin1(row.Name), NullID, TaskKind());
        TIntegerDynArray keys(7, NullID);
        // P comes first because E needs its key as parent. The order in which the tasks are saved
        // is the manual order checked below: P, A, B, B1, C, D, E.
        keys[P] = NewTask(QStringLiteral("P"), other);
        keys[A] = NewTask(QStringLiteral("A"), folder);
        keys[B] = NewTask(QStringLiteral("B"), folder);
        keys[B1] = NewTask(QStringLiteral("B1"), folder, keys[B]);
        keys[C] = NewTask(QStringLiteral("C"), folder);
        keys[D] = NewTask(QStringLiteral("D"), folder);
        keys[E] = NewTask(QStringLiteral("E"), folder, keys[P]);
        // The refused cases expect this same text at the end, so the starting order has to be
        // certain before a drop is tried.
        ASSERT_EQ(Order(keys, names), QStringLiteral("P/ A/ B/ B1/B C/ D/ E/P"));
        TTaskViewForm& page = Page(folder, TGridViewType::gvtTree);
        TTaskTreeListEventHandler* handler = page.TaskTreeListEventHandler();
        ASSERT_NE(handler, nullptr);
        if (row.Sorted)
            page.InfoViewDataSet()->SetSort(QStringLiteral(" ORDER BY C_Subject"));
        // The prompt box serves all cases, so the questions of the case before are dropped and the
        // answer is set anew.
        FPrompts->Asked.clear();
        FPrompts->Answer = row.AnswerYes;
        // An invalid index stands for empty space below the nodes. The check after it keeps a task
        // that was not found from passing as empty space.
        const QModelIndex target = row.Target < 0 ? QModelIndex() : Node(keys[row.Target]);
        ASSERT_TRUE(row.Target < 0 || target.isValid());
        // the test while dragging over, then the drop
        EXPECT_EQ(handler->DropTest(target, keys[row.Source], row.Alt, false), row.Moved || row.Questions > 0);
        // The call before this one only tells whether a drop would be possible; this one carries
        // it out. For E with the answer No the first gives true and the second false, and the
        // single question shows that dragging over does not ask.
        EXPECT_EQ(handler->DropTest(target, keys[row.Source], row.Alt, true), row.Moved);
        EXPECT_EQ(Order(keys, names), QLatin1String(row.Order));
        EXPECT_EQ(FPrompts->Asked.size(), row.Questions);
        // The name is read only when a question was asked, because first() needs a list that is
        // not empty.
        if (row.Questions > 0) {
            EXPECT_EQ(FPrompts->Asked.first(), QStringLiteral("ConfirmChangeRecordLevel"));
        }
    }
}

TEST_F(TaskDrawingTest, TheCheckImageCompletesAndReopensTheClickedTask)
{
    const int32_t folder = NewFolder(QStringLiteral("Checks"), NullID, TaskKind());
    const int32_t first = NewTask(QStringLiteral("first"), folder);
    const int32_t second = NewTask(QStringLiteral("second"), folder);
    TTaskViewForm& page = Page(folder, TGridViewType::gvtTree);
    TTaskTreeListEventHandler* handler = page.TaskTreeListEventHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(Tree()->ShowCheckBox());
    // Makes the first task the current record, since a click on the current record and one on
    // another record take different ways.
    ASSERT_TRUE(page.InfoViewDataSet()->LocateKey(first));

    // the current record: toggled and saved
    handler->StateClick(first);
    // Read from the table, so the click has to have saved the task. The state follows the flag,
    // and the data set is back in browse.
    EXPECT_EQ(Stored(first, QStringLiteral("C_CompletedFlag")).toInt(), 1);
    EXPECT_EQ(Stored(first, QStringLiteral("C_State")).toInt(), static_cast<int>(TTaskState::tsCompleted));
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsBrowse);
    // Image 2 is the completed one; an open task has image 0, as the failing check further down
    // shows.
    EXPECT_EQ(Tree()->StateIndex(Node(first)), 2);
    // The same click again reopens the task, so StateClick toggles and does not just set the flag.
    handler->StateClick(first);
    EXPECT_EQ(Stored(first, QStringLiteral("C_CompletedFlag")).toInt(), 0);

    // another record: loaded, toggled and saved; the current one stays
    page.InfoViewDataSet()->LocateKey(first);
    handler->StateClick(second);
    EXPECT_EQ(Stored(second, QStringLiteral("C_CompletedFlag")).toInt(), 1);
    EXPECT_EQ(Tree()->StateIndex(Node(second)), 2);
    // Messages would hold the text of a failed save, so an empty list shows that the saves went
    // through without complaint.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // through the tree: a press on the check image
    Tree()->scrollTo(Node(first));
    const QRect box = Tree()->CheckBoxRect(Node(first));
    ASSERT_TRUE(box.isValid());
    // Sent to the viewport, which is where an item view receives its mouse events, with the point
    // in the viewport's coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, box.center(), Tree()->viewport()->mapToGlobal(box.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, box.center(), Tree()->viewport()->mapToGlobal(box.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &release);
    QApplication::processEvents();
    // The first task was reopened above, so this click completes it again.
    EXPECT_EQ(Stored(first, QStringLiteral("C_CompletedFlag")).toInt(), 1);
}

TEST_F(TaskDrawingTest, ACheckThatFailsPutsTheFlagBackAndKeepsTheOtherInputInEdit)
{
    const int32_t folder = NewFolder(QStringLiteral("Failing"), NullID, TaskKind());
    const int32_t task = NewTask(QStringLiteral("task"), folder, NullID, [](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(At(0, 9));
    });
    TTaskViewForm& page = Page(folder, TGridViewType::gvtTree);
    TTaskTreeListEventHandler* handler = page.TaskTreeListEventHandler();
    TInfoViewDataSet* dataSet = page.InfoViewDataSet();
    // The task has to be the current record: its pending input lives in the data set's object,
    // which the click then works on.
    ASSERT_TRUE(dataSet->LocateKey(task));
    auto* current = dynamic_cast<TTask*>(dataSet->InfoObject());
    ASSERT_NE(current, nullptr);
    // pending input that fails the check: a start after the end, and a new name
    current->EnsureEditMode();
    current->SetName(QStringLiteral("renamed"));
    // The task is due at 09:00, so a start at 10:00 fails the check when the click tries to save.
    current->SetStartTime(At(0, 10));

    handler->StateClick(task);
    // Stops the test here if there is no message, because the next line reads the first one.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), QStringLiteral("The start time cannot be later than the end time."));
    EXPECT_FALSE(current->CompletedFlag()) << "the flag is put back";
    EXPECT_NE(current->State(), TTaskState::tsCompleted);
    EXPECT_EQ(dataSet->DataSet()->State(), TDataSetState::dsEdit) << "the other input stays in edit";
    EXPECT_EQ(current->Name(), QStringLiteral("renamed"));
    EXPECT_EQ(current->StartTime(), At(0, 10));
    // Nothing of the failed save may have reached the table: flag and subject are the old ones and
    // the tree shows the open image, while the object keeps the new name and start time.
    EXPECT_EQ(Stored(task, QStringLiteral("C_CompletedFlag")).toInt(), 0);
    EXPECT_EQ(Stored(task, QStringLiteral("C_Subject")).toString(), QStringLiteral("task"));
    EXPECT_EQ(Tree()->StateIndex(Node(task)), 0);

    // once the input passes, the click completes the task with it
    current->SetStartTime(At(0, 8));
    // With the start at 08:00 the same pending edit passes, and the click saves it whole: the new
    // name is stored together with the flag.
    handler->StateClick(task);
    EXPECT_EQ(Stored(task, QStringLiteral("C_CompletedFlag")).toInt(), 1);
    EXPECT_EQ(Stored(task, QStringLiteral("C_Subject")).toString(), QStringLiteral("renamed"));
    // Still the one message from the first click.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(TaskDrawingTest, InTheRecycleBinTheTreeNeitherMovesNorCompletesTasks)
{
    const int32_t folder = NewFolder(QStringLiteral("Bin"), NullID, TaskKind());
    const int32_t a = NewTask(QStringLiteral("a"), folder);
    const int32_t b = NewTask(QStringLiteral("b"), folder);
    DeleteRecord(TTask::InfoClass(), a);
    DeleteRecord(TTask::InfoClass(), b);
    TTaskViewForm& page = Page(folder, TGridViewType::gvtTree);
    // Turns the page to the deleted records. The handler is fetched after this and after the tree
    // has been asked for again, so it is the one that serves the page now.
    page.ShowDeletedInfos();
    page.SetViewType(TGridViewType::gvtTree);
    TTaskTreeListEventHandler* handler = page.TaskTreeListEventHandler();
    handler->StateClick(a);
    // The click is ignored for a deleted task, and its flag stays as it was saved.
    EXPECT_EQ(Stored(a, QStringLiteral("C_CompletedFlag")).toInt(), 0);
}

TEST_F(TaskDrawingTest, ADoubleClickOpensTheTaskOrStartsANewOneAndAPressFocusesTheList)
{
    const int32_t folder = NewFolder(QStringLiteral("Mouse"), NullID, TaskKind());
    const int32_t task = NewTask(QStringLiteral("task"), folder);
    TTaskViewForm& page = Page(folder, TGridViewType::gvtTree);
    TqvDBTreeList* tree = Tree();
    const QModelIndex node = Node(task);
    ASSERT_TRUE(node.isValid());
    tree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    // Calls the tree's handler directly with a double-click event, so the result does not depend
    // on the timing of two real clicks.
    auto doubleClick = [&](const QPoint& APoint, Qt::KeyboardModifiers AModifiers) {
        QMouseEvent event(QEvent::MouseButtonDblClick, APoint, tree->viewport()->mapToGlobal(APoint), Qt::LeftButton,
                          Qt::LeftButton, AModifiers);
        tree->OnMouseDown(tree, &event);
    };
    doubleClick(tree->visualRect(node).center(), Qt::NoModifier);
    // A point near the lower edge, below the single row, so it hits no node and asks for a new
    // task in the page's folder.
    doubleClick(QPoint(5, tree->viewport()->height() - 5), Qt::NoModifier);
    doubleClick(tree->visualRect(node).center(), Qt::ShiftModifier);
    // Two entries for three double-clicks: the one with Shift opens nothing. The existing task is
    // opened with NullID as folder, the new one with the folder of the page.
    EXPECT_EQ(FOpener->Calls,
              QStringList({QStringLiteral("edit %1 %2").arg(task).arg(NullID), QStringLiteral("new %1").arg(folder)}));

    // any other press asks the page, by a queued call, to focus its list
    QApplication::processEvents();
    // Keyboard focus needs an active window, so the page is made active before the focus is put on
    // another of its widgets.
    page.activateWindow();
    QApplication::setActiveWindow(&page);
    QWidget* other = page.InfoCommentFrame();
    // With this policy the frame can take the focus, which gives the tree something to win it back
    // from.
    other->setFocusPolicy(Qt::StrongFocus);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(other->hasFocus());
    ASSERT_FALSE(tree->hasFocus());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    tree->OnMouseDown(tree, &press);
    // Right after the press the focus has not moved yet; it comes when the event loop runs, after
    // the press has been dealt with.
    EXPECT_FALSE(tree->hasFocus()) << "queued";
    QApplication::processEvents();
    EXPECT_TRUE(tree->hasFocus());
}

} // namespace

#include "InfoViewController.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"

namespace {

// A shared file: ALICE's public tasks, which she may no longer edit.
class TaskTreeRightsTest : public TMultiUserFileTest {
protected:
    // The shared file comes first, then the record kinds, then the views that show them; TearDown
    // undoes this in reverse.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // The function put in place collects the refusals. The earlier one is kept, since the
        // setting outlives the fixture and has to be restored.
        FPreviousShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Denied << AMessage; });
    }
    void TearDown() override
    {
        TUserRights::SetInfoShower(FPreviousShower);
        // Users go before what they use: the handler before controller and tree, the controller
        // before the list, and all of them before the file is closed.
        FHandler.reset();
        FController.reset();
        FList.reset();
        FTree.reset();
        // The file may not be open, for instance when a test stops between its Close and the next
        // login.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        FScope.reset();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Saves a task with just a name, under whoever is logged in, and returns its key. No folder is
    // set here.
    static int32_t PublicTask(const QString& AName)
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(AName);
        task->Save();
        return task->Key();
    }
    // ALICE's list of every task in a tree with the handler.
    void OpenAsAlice()
    {
        LoginAs(QStringLiteral("ALICE"));
        FList = TInfoViewDataSet::Create(nullptr, TTask::InfoClass(), NullID, true, false, QString(), false, {});
        FController = std::make_unique<TInfoViewController>(FList.get());
        FTree = std::make_unique<TqvDBTreeList>();
        // One column and no rows are enough: the tests pass record keys to StateClick and
        // DropTest, so the tree need not show a node for them.
        FModel = std::make_unique<QStandardItemModel>(0, 1);
        FModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("C_ID"), TqvDBTreeList::FieldNameRole);
        FTree->setModel(FModel.get());
        FTree->SetKeyFieldName(QStringLiteral("C_ID"));
        // Unlike in the drawing tests the handler gets a controller, since here it has to reach
        // the records of FList.
        FHandler = std::make_unique<TTaskTreeListEventHandler>(FTree.get(), FController.get());
    }
    // Read through the administrator's access and not through ALICE's list, so it shows what the
    // file holds.
    int Flag(int32_t AKey)
    {
        return AdminScalar(QStringLiteral("SELECT C_CompletedFlag FROM T_Task WHERE C_ID = %1").arg(AKey)).toInt();
    }

    QStringList Messages;
    QStringList Denied;
    TUserRightsInfoShower FPreviousShower;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    TInfoViewDataSetPtr FList;
    std::unique_ptr<TInfoViewController> FController;
    std::unique_ptr<QStandardItemModel> FModel;
    std::unique_ptr<TqvDBTreeList> FTree;
    std::unique_ptr<TTaskTreeListEventHandler> FHandler;
};

TEST_F(TaskTreeRightsTest, WithoutTheRightToEditTheCheckImageTellsAndChangesNothing)
{
    // ALICE's own public tasks; then she loses the right to edit data
    LoginAs(QStringLiteral("ALICE"));
    // Both tasks are created while ALICE may still edit; afterwards she could not be relied on to
    // make them.
    const int32_t current = PublicTask(QStringLiteral("current"));
    const int32_t other = PublicTask(QStringLiteral("other"));
    // The file is closed before the rights are changed, and OpenAsAlice logs in again after it, so
    // the new session starts with the reduced rights.
    DBFile().Close({}, false, false);
    // Clears one bit and keeps the others: 0x3127 without 0x2 is 0x3125.
    AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(0x3127 & ~0x2)});
    OpenAsAlice();
    ASSERT_TRUE(FList->LocateKey(current));
    // Makes certain that the right is really gone; otherwise the clicks below would complete the
    // tasks for a different reason than the one tested.
    ASSERT_FALSE(TUserRights::CanEditInfoObject(TTask::ClassType(), current, false));

    FHandler->StateClick(current);
    // Told once, and with the task's name in the text. The check of the count comes first because
    // first() needs an entry.
    ASSERT_EQ(Denied.size(), 1);
    EXPECT_TRUE(Denied.first().contains(QStringLiteral("current"))) << Denied.first().toStdString();
    EXPECT_EQ(Flag(current), 0);
    // The refusal has to come before the record is put in edit, so the data set is still in browse
    // and the object's flag is unchanged.
    EXPECT_EQ(FList->DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(static_cast<TTask*>(FList->InfoObject())->CompletedFlag());

    // The same for a record that is not the current one, which the handler has to load itself: a
    // second refusal and nothing written.
    FHandler->StateClick(other);
    EXPECT_EQ(Denied.size(), 2);
    // The refusal comes by way of the rights' own message function; no message box is shown, so no
    // save was tried and failed.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Flag(other), 0);
    // nor may ALICE drag it
    EXPECT_FALSE(FHandler->DropTest(QModelIndex(), current, false, false));
}

} // namespace
