/*
 * Drives the main window to the pages for passwords, search and deleted notes and captures what
 * each one shows. Registering only hands the run a name and a lambda for each step; the work
 * happens inside the lambda, which first asks the run for the main window and returns without a
 * capture when there is none. Each step switches the work page, brings the page into the wanted
 * state and processes pending events before the capture, since the changes may still be queued.
 * The steps leave the window on the page they opened.
 */
#include "FindEndToEndSteps.h"

#include "AdvancedFindNavigatorFram.h"
#include "EndToEndRun.h"
#include "FolderUtils.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "MainMenus.h"
#include "PasswordKinds.h"
#include "RecycleBinNavigatorFram.h"
#include "ViewsEndToEndSteps.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvTreeListUtils.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

constexpr int32_t ContactKind = 1;
constexpr int32_t NoteKind = 5;
constexpr int32_t PasswordKind = 7;


// Makes the first cell current with the Rows flag, which widens the selection to the whole row. A
// null page, a missing view or an empty list is passed over, so the result of a failed cast may be
// handed in.
void SelectFirstRow(TInfoViewBaseForm* APage)
{
    TqvGridView* view = APage ? APage->grdListMainView() : nullptr;
    if (!view || view->DataController()->rowCount() == 0)
        return;
    view->SelectionModel()->setCurrentIndex(view->DataController()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
}

} // namespace

void RegisterFindEndToEndSteps()
{
    // The Actions menu over a password with a user name, a password (masked)
    // and a web address.
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordActionsMenu"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window || !window->MainMenus())
            return;
        // The record is filled before the page is shown and refreshed, so the list is read with
        // the new values.
        FillFirstPassword(QStringLiteral("https://bank.example/login"));
        window->ShowWorkPage(TWorkPageKind::wpkInfo, PasswordKind);
        auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
        if (page)
            page->RefreshView();
        SelectFirstRow(page);
        // The menu is rebuilt after the row was selected, so its actions are built with that
        // selection in place.
        window->MainMenus()->RebuildInfoActions();
        QMenu* menu = window->MainMenus()->siAction();
        // popup() returns at once, unlike exec(), which would block here until the menu closed and
        // leave nothing to capture.
        menu->popup(window->mapToGlobal(QPoint(120, 60)));
        QCoreApplication::processEvents();
        ARun.Capture(menu, QStringLiteral("PasswordActionsMenu"));
        menu->hide();
        QCoreApplication::processEvents();
    });
    // The search pane on the contacts, belonging to the "Work" branch.
    TEndToEndRun::RegisterStep(QStringLiteral("AdvancedFindPane"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
        QCoreApplication::processEvents();
        if (auto* find = window->findChild<TAdvancedFindNavigatorFrame*>()) {
            // click() emits clicked() as a user's press does; setChecked() would not reach
            // handlers of that signal.
            find->rbMemberOf()->click();
            for (QTreeWidgetItemIterator it(find->tvFolders()); *it; ++it)
                if ((*it)->text(0) == QLatin1String("Work"))
                    (*it)->setSelected(true);
        }
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("AdvancedFindPane"));
    });
    // The search pane without a kind: the kind boxes and the global search page.
    TEndToEndRun::RegisterStep(QStringLiteral("AdvancedFindAllKinds"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
        QCoreApplication::processEvents();
        // The pane has to exist before it can be asked for the page without a kind, so it is
        // opened for the contacts first.
        if (auto* find = window->findChild<TAdvancedFindNavigatorFrame*>())
            find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, NullID);
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("AdvancedFindAllKinds"));
    });
    // The recycle bin pane on the deleted notes.
    TEndToEndRun::RegisterStep(QStringLiteral("RecycleBinPane"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkRecycleBin, NoteKind);
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("RecycleBinPane"));
    });
}
