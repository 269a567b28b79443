// Every record editor shows its toolbar under the menu: the record's commands
// as the menus hold them, so a command the menu hides or disables for the
// record, the kind or the user is hidden or disabled on the bar too.

#include "Contact.h"
#include "Diary.h"
#include "EditInfoBaseFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "InfoTypes.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The bar's commands in their order, separators left out.
QList<QAction*> BarCommands(QToolBar* ABar)
{
    QList<QAction*> commands;
    for (QAction* action : ABar->actions())
        if (!action->isSeparator())
            commands << action;
    return commands;
}

bool ShownOnBar(QToolBar* ABar, QAction* AAction)
{
    QWidget* button = ABar->widgetForAction(AAction);
    return button && button->isVisibleTo(ABar);
}

void LayOutBars()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

class EditorToolbarTest : public TEditorsFileTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(EditorToolbarTest, TheEditorShowsTheRecordCommandsOnItsToolbarAsTheMenusShowThem)
{
    const TInfoClass kind = GetParam().Class();
    const int32_t id = NewRecord(kind, QStringLiteral("On the bar"));
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, id));
    ASSERT_NE(form, nullptr);
    // wide enough for every button (a narrower window folds the last ones
    // into the bar's overflow list)
    form->resize(std::max(form->width(), 1400), form->height());
    LayOutBars();
    QToolBar* bar = form->tbMain();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("tbMain"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Toolbar"));
    EXPECT_TRUE(bar->isVisible());

    // the very actions of the menus
    const QList<QAction*> expected = {form->actFileSaveAndClose,
                                      form->actFileSaveAndNew,
                                      form->actFileSave,
                                      form->actFileDelete,
                                      form->actEditCopyTo,
                                      form->actEditFolder,
                                      form->actEditCategory,
                                      form->actEditContact,
                                      form->actEditAttachFile,
                                      form->actEditAddLinkToFile,
                                      form->siEditPriority->menuAction(),
                                      form->actViewFirstRecord,
                                      form->actViewPriorRecord,
                                      form->actViewNextRecord,
                                      form->actViewLastRecord,
                                      form->actHelpContents};
    EXPECT_EQ(BarCommands(bar), expected);
    for (QAction* action : expected) {
        SCOPED_TRACE(action->objectName().toStdString() + " " + action->text().toStdString());
        EXPECT_EQ(ShownOnBar(bar, action), action->isVisible());
        ASSERT_NE(bar->widgetForAction(action), nullptr);
        EXPECT_EQ(bar->widgetForAction(action)->isEnabled(), action->isEnabled());
    }
    // a stored record of an editable file offers its saving commands; the
    // kind decides on related contacts and importance
    EXPECT_TRUE(ShownOnBar(bar, form->actFileSaveAndClose));
    EXPECT_TRUE(ShownOnBar(bar, form->actFileDelete));
    EXPECT_EQ(ShownOnBar(bar, form->actEditContact), kind->AllowSetContacts());
    EXPECT_EQ(ShownOnBar(bar, form->siEditPriority->menuAction()), kind->AllowSetPriority());
    EXPECT_TRUE(bar->widgetForAction(form->actEditCopyTo)->isEnabled());

    // the main command shows its caption, the others their pictures
    auto* saveAndClose = qobject_cast<QToolButton*>(bar->widgetForAction(form->actFileSaveAndClose));
    ASSERT_NE(saveAndClose, nullptr);
    EXPECT_EQ(saveAndClose->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(saveAndClose->text(), QStringLiteral("Save and Close"));
    EXPECT_FALSE(form->actFileDelete->icon().isNull());
    EXPECT_FALSE(form->actViewNextRecord->icon().isNull());
    // Help stays a caption on the menu bar
    EXPECT_TRUE(form->actHelpContents->icon().isNull());

    // between the menu and the editor's controls, covering neither; a narrow
    // window folds the bar instead of growing
    QMenuBar* menu = form->findChild<QMenuBar*>();
    QWidget* client = form->findChild<QWidget*>(QStringLiteral("ClientArea"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_LE(menu->geometry().bottom(), bar->geometry().top());
    EXPECT_LE(bar->geometry().bottom(), client->geometry().top());
    EXPECT_LT(bar->minimumSizeHint().width(), bar->sizeHint().width());

    // a new record cannot be copied to a group yet: the button is off too
    form->NewInfo(NullID);
    LayOutBars();
    EXPECT_FALSE(form->actEditCopyTo->isEnabled());
    EXPECT_FALSE(bar->widgetForAction(form->actEditCopyTo)->isEnabled());
}

// The top and the left edge of what a container shows: its visible children
// (a hidden one takes no room, even if its layout kept room for it).
struct TShownEdges {
    int Top = INT_MAX;
    int Left = INT_MAX;
};

TShownEdges ShownEdges(const QWidget* AContainer)
{
    TShownEdges edges;
    for (const QWidget* child : AContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow()) {
            edges.Top = std::min(edges.Top, child->geometry().top());
            edges.Left = std::min(edges.Left, child->geometry().left());
        }
    return edges;
}

// The toolbar sits under the menu and the pages under the toolbar with no
// empty band between them, nor at the top of the page shown: the room above
// what the window shows is no more than the room beside it. A new record has
// nothing to tell above its fields (an event that is neither a series nor
// overdue, a task without a due date).
TEST_P(EditorToolbarTest, NoEmptyBandLiesBetweenTheMenuTheToolbarAndThePages)
{
    const TInfoClass kind = GetParam().Class();
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(
        TEditInfoRequest::ForNew(kind, TInfoTypeMgr::Sole()->GetDefaultFolderID(kind->InfoTypeID())));
    ASSERT_NE(form, nullptr);
    MessageAnswer = mrNo;
    form->show();
    LayOutBars();
    auto* menu = form->findChild<QMenuBar*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(form->tbMain()->geometry().top(), menu->geometry().bottom() + 1) << "the toolbar under the menu";
    auto* client = form->findChild<QWidget*>(QStringLiteral("ClientArea"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(client, nullptr);
    const TShownEdges shown = ShownEdges(client);
    ASSERT_NE(shown.Top, INT_MAX);
    const int band = client->geometry().top() + shown.Top - (form->tbMain()->geometry().bottom() + 1);
    EXPECT_LE(band, shown.Left) << "the room between the toolbar and the pages";
    // each page: its first line at its top
    for (QTabWidget* pages : client->findChildren<QTabWidget*>()) {
        if (!pages->isVisible())
            continue;
        for (int index = 0; index < pages->count(); ++index) {
            if (!pages->isTabEnabled(index) || !pages->isTabVisible(index))
                continue;
            pages->setCurrentIndex(index);
            LayOutBars();
            const QWidget* page = pages->widget(index);
            SCOPED_TRACE(page->objectName().toStdString());
            const TShownEdges inPage = ShownEdges(page);
            if (inPage.Top != INT_MAX) {
                EXPECT_LE(inPage.Top, std::max(inPage.Left, 0) + 2) << "the room at the top of the page";
            }
        }
        pages->setCurrentIndex(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorToolbarTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
