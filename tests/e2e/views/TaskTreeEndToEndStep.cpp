/*
 * Opens a task in two trees of the running application by a simulated mouse click and records the
 * result as text and picture. Both steps use a trip task with two subtasks: the tasks page step
 * adds it where it is missing, while the calendar step just looks it up and so depends on it being
 * there. Each step shows its page as a tree, finds the trip's node, opens it through
 * OpenByExpander, writes the lines of TripTreeLines and captures the window, which is then left
 * without a page.
 */
#include "TaskTreeEndToEndStep.h"

#include "CalendarFrm.h"
#include "CalendarTaskPaneFram.h"
#include "DataSet.h"
#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTreeModel.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "MainFrm.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "qvDBTreeList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include <functional>

namespace {

// Also the search key: both steps recognise the trip by this exact subject, so after a change of
// name a data file with the old trip gets a second one.
const char* const TripTaskName = "Plan holiday trip";
const char* const TripSubtaskNames[] = {"Book the ferry", "Pack the maps"};

int32_t TripTaskKind()
{
    return TTask::InfoClass()->InfoTypeID();
}

// Saves a new task in the default folder alone and answers its key, read after Save while object
// still owns the task. NullID as parent makes a top-level task; a subtask needs a parent that is
// already saved.
int32_t AddTripTask(const QString& AName, int32_t AParentID)
{
    TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetName(AName);
    task->Folders()->Clear();
    task->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TripTaskKind())});
    if (AParentID != NullID)
        task->SetParentID(AParentID);
    task->Save();
    return task->Key();
}

// The key sits in the last column under Qt::UserRole, whichever column ANode is in. An empty value
// there gives 0.
int32_t TripNodeKey(const QModelIndex& ANode)
{
    return ANode.siblingAtColumn(ANode.model()->columnCount(ANode.parent()) - 1).data(Qt::UserRole).toInt();
}

// Counts the ancestors: 0 for the trip at the top, 1 for "Book the ferry" below it.
int TripNodeLevel(QModelIndex ANode)
{
    int level = 0;
    for (ANode = ANode.parent(); ANode.isValid(); ANode = ANode.parent())
        ++level;
    return level;
}

// The trip and its subtasks, once per data file; answers the trip's key.
int32_t AddTrip(TInfoViewBaseForm* APage)
{
    for (const QModelIndex& node : APage->TreeNodes())
        if (node.siblingAtColumn(APage->GetTreeList()->ColumnOfField(QStringLiteral("C_Subject"))).data().toString() ==
            QLatin1String(TripTaskName))
            return TripNodeKey(node);
    const int32_t trip = AddTripTask(QLatin1String(TripTaskName), NullID);
    for (const char* name : TripSubtaskNames)
        AddTripTask(QLatin1String(name), trip);
    return trip;
}

// A plain left click at the point of the tree's viewport, as the mouse gives it.
void ClickTripTree(QWidget* AViewport, const QPoint& APoint)
{
    // The events go to the viewport, whose coordinates visualRect uses. The button state is the
    // one after the event: left held on the press, none on the release. sendEvent delivers at
    // once, so the event can live on the stack.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, APoint, AViewport->mapToGlobal(APoint), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AViewport, &event);
    }
    TEndToEndRun::SettlePainting();
}

// Opens a collapsed node by a click on its expander, before its subject.
void OpenByExpander(TqvDBTreeList* ATree, const QModelIndex& ANode)
{
    // A click on the expander toggles, so it would close a node that is already open. An invalid
    // node means the trip was not found.
    if (!ANode.isValid() || ATree->isExpanded(ANode))
        return;
    const QRect cell = ATree->visualRect(ANode.siblingAtColumn(ATree->ColumnOfField(QStringLiteral("C_Subject"))));
    // The expander takes the last indentation step before the cell, so half a step to the left
    // hits its middle: with the cell at x=40 and an indentation of 20 the click lands at x=30.
    ClickTripTree(ATree->viewport(), QPoint(cell.left() - ATree->indentation() / 2, cell.center().y()));
}

// What the tree shows: its indentation, then a line per shown node.
QStringList TripTreeLines(TqvDBTreeList* ATree)
{
    QStringList lines{QStringLiteral("indentation=%1").arg(ATree->indentation())};
    const int subject = ATree->ColumnOfField(QStringLiteral("C_Subject"));
    QAbstractItemModel* model = ATree->model();
    // A std::function, so that the lambda can call itself. It descends into open nodes alone: a
    // closed trip gives one line with "expander=closed", an open one is followed by its subtasks
    // at level 1.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& AParent) {
        for (int row = 0; row < model->rowCount(AParent); ++row) {
            const QModelIndex node = model->index(row, 0, AParent);
            const QModelIndex cell = node.siblingAtColumn(subject);
            const bool children = model->rowCount(node) > 0;
            const QString expander = !children                 ? QStringLiteral("none")
                                     : ATree->isExpanded(node) ? QStringLiteral("open")
                                                               : QStringLiteral("closed");
            lines << QStringLiteral("%1 | level=%2 | x=%3 | expander=%4")
                         .arg(cell.data().toString())
                         .arg(TripNodeLevel(node))
                         .arg(ATree->visualRect(cell).left())
                         .arg(expander);
            if (ATree->isExpanded(node))
                walk(node);
        }
    };
    walk(QModelIndex());
    return lines;
}

// Writes "<AName>.tree.txt" beside the captures.
void SaveTripTreeLines(TEndToEndRun& ARun, TqvDBTreeList* ATree, const QString& AName)
{
    QFile lines(QDir(ARun.OutputFolder()).filePath(AName + QStringLiteral(".tree.txt")));
    if (lines.open(QIODevice::WriteOnly | QIODevice::Truncate))
        lines.write(TripTreeLines(ATree).join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace

void RegisterTaskTreeEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("TasksPageSubtaskTree"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TripTaskKind());
        auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
        if (!page || !page->InfoViewDataSet())
            return;
        page->SetViewType(TGridViewType::gvtTree);
        TqvDBTreeList* tree = page->GetTreeList();
        // The tree view has to be on by now, as AddTrip searches the tree's nodes.
        const int32_t trip = AddTrip(page);
        // the list as the page opens it: collapsed
        page->RefreshView();
        TEndToEndRun::SettlePainting();
        // Looked up after the refresh, since a model index does not outlast a reset of its model.
        QModelIndex tripNode;
        for (const QModelIndex& node : page->TreeNodes())
            if (TripNodeKey(node) == trip)
                tripNode = node;
        OpenByExpander(tree, tripNode);
        SaveTripTreeLines(ARun, tree, QStringLiteral("TasksPageSubtaskTree"));
        ARun.Capture(window, QStringLiteral("TasksPageSubtaskTree"));
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarTaskPaneSubtaskTree"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        TFileOptions* options = TFileOptions::Sole(false);
        if (!window || !options || !options->Loaded())
            return;
        window->ShowWorkPage(TWorkPageKind::wpkCalendar, 0);
        auto* calendar = dynamic_cast<TCalendarForm*>(window->CurrWorkPage());
        TCalendarTaskPaneFrame* pane = calendar ? calendar->fraTaskPane() : nullptr;
        if (!pane)
            return;
        // every task, as a tree
        TGeneralFileOptions* general = options->GeneralFileOptionsObj();
        // The settings are read before the first of them changes and put back at the end. The
        // returns above come earlier, so they have nothing to undo.
        const TCalendarTaskPaneViewKind kind = general->CalendarTaskPaneViewKind();
        const bool noDue = general->ShowNoEndTimeTaskInCalendarTaskPane();
        const bool hide = general->HideCompletedTaskInCalendarTaskPane();
        const TGridViewType type = pane->GetGridViewType();
        general->SetCalendarTaskPaneViewKind(TCalendarTaskPaneViewKind::ctpvkAllTasks);
        general->SetShowNoEndTimeTaskInCalendarTaskPane(true);
        general->SetHideCompletedTaskInCalendarTaskPane(false);
        pane->SetGridViewType(TGridViewType::gvtTree);
        pane->Refresh();
        TqvDBTreeList* tree = pane->tlList();
        tree->collapseAll();
        TEndToEndRun::SettlePainting();
        int32_t trip = NullID;
        TDataSet* rows = pane->TaskViewDataSet()->DataSet();
        const int subject = rows->FieldByName(QStringLiteral("C_Subject")).Index();
        const int key = rows->FieldByName(QStringLiteral("C_ID")).Index();
        for (int row = 0; row < rows->RecordCount(); ++row)
            if (rows->RecordValue(row, subject).toString() == QLatin1String(TripTaskName))
                trip = rows->RecordValue(row, key).toInt();
        // NodeOfKey answers an index of the tree model, while the view shows the sort model above
        // it and understands that model's indexes alone, hence the mapping.
        OpenByExpander(tree, tree->SortModel()->mapFromSource(pane->TreeModel()->NodeOfKey(trip)));
        SaveTripTreeLines(ARun, tree, QStringLiteral("CalendarTaskPaneSubtaskTree"));
        ARun.Capture(window, QStringLiteral("CalendarTaskPaneSubtaskTree"));
        // the pane as it was
        general->SetCalendarTaskPaneViewKind(kind);
        general->SetShowNoEndTimeTaskInCalendarTaskPane(noDue);
        general->SetHideCompletedTaskInCalendarTaskPane(hide);
        pane->SetGridViewType(type);
        pane->Refresh();
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
}
