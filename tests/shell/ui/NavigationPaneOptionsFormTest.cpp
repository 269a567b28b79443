// The Navigation Pane Options dialog: its rows in the stored order, moving a
// button, OK only while a button is checked, and what OK and Cancel store.

#include "NavigationPaneOptionsFrm.h"
#include "Options.h"
#include "OptionsTestSupport.h"
#include "qvDialogAnswers.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the dialog its row captions as a callback. The names stand in the numeric order of
// TNavBarPanelKind, so nbpkToday (0) gives "Today" and nbpkRecycleBin (11) the last entry. The
// cast value is not range-checked, so a change to the enum needs the same change here.
QString Caption(TNavBarPanelKind APanel)
{
    static const char* const names[] = {"Today", "Calendar",  "Contacts",         "Events",
                                        "Tasks", "Diary",     "Notes",            "Desktop Notes",
                                        "Password Manager",   "Favorite URLs",    "Search",
                                        "Recycle Bin"};
    return QString::fromLatin1(names[static_cast<int>(APanel)]);
}

class NavigationPaneOptionsFormTest : public TInstallationTest {
protected:
    static std::unique_ptr<TNavigationPaneOptionsForm> Form()
    {
        // With no owner passed, the unique_ptr is what deletes the dialog at the end of the test.
        return std::unique_ptr<TNavigationPaneOptionsForm>(
            TqvBaseForm::Create<TNavigationPaneOptionsForm>(nullptr, &Caption));
    }
    // Turns the list into plain strings, top row first, so that order and check marks can be
    // compared at once: a checked Notes row reads "Notes [x]", an unchecked one "Notes".
    static QStringList Rows(const TNavigationPaneOptionsForm& AForm)
    {
        QStringList rows;
        for (int i = 0; i < AForm.lvButtons()->count(); ++i) {
            QListWidgetItem* item = AForm.lvButtons()->item(i);
            rows << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
        }
        return rows;
    }
};

} // namespace

TEST_F(NavigationPaneOptionsFormTest, ListsTheButtonsByStoredIndexWithTheirVisibility)
{
    // Both strings hold one field per kind in enum order. A higher index stands nearer the top, so
    // Recycle Bin with 11 becomes row 0 and Today with 0 the last row. In the second string Search
    // has 0 and Recycle Bin 2, and both come up unchecked.
    TOptions::Sole()->SetNavBarPanelIndexInfo(QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11"));
    TOptions::Sole()->SetNavBarPanelVisibleInfo(QStringLiteral("1,1,1,1,1,1,1,1,1,1,0,2"));
    const auto form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Navigation Pane Options"));
    EXPECT_EQ(Rows(*form), (QStringList{"Recycle Bin", "Search", "Favorite URLs [x]", "Password Manager [x]",
                                        "Desktop Notes [x]", "Notes [x]", "Diary [x]", "Tasks [x]", "Events [x]",
                                        "Contacts [x]", "Calendar [x]", "Today [x]"}));
    EXPECT_EQ(form->lvButtons()->currentRow(), 0);
    EXPECT_FALSE(form->btnMoveUp()->isEnabled());
    EXPECT_TRUE(form->btnMoveDown()->isEnabled());
    EXPECT_TRUE(form->btnOK()->isEnabled());
}

TEST_F(NavigationPaneOptionsFormTest, MovingCalendarUpOncePutsItFirstAndOKStoresTheIndexes)
{
    const auto form = Form();
    EXPECT_EQ(form->lvButtons()->item(0)->text(), QStringLiteral("Today"));
    form->lvButtons()->setCurrentItem(form->RowOf(TNavBarPanelKind::nbpkCalendar));
    EXPECT_TRUE(form->btnMoveUp()->isEnabled());
    form->btnMoveUp()->click();
    EXPECT_EQ(form->lvButtons()->item(0)->text(), QStringLiteral("Calendar"));
    EXPECT_EQ(form->lvButtons()->item(1)->text(), QStringLiteral("Today"));
    EXPECT_EQ(form->lvButtons()->currentItem()->text(), QStringLiteral("Calendar"));
    EXPECT_FALSE(form->btnMoveUp()->isEnabled());
    EXPECT_TRUE(form->btnMoveDown()->isEnabled());
    // nothing is stored before OK
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QString());
    form->btnOK()->click();
    EXPECT_EQ(form->result(), mrOk);
    // Field 0 is Today and field 1 Calendar: after the move Calendar holds 11, the top place, and
    // Today 10, while the other ten keep 9 down to 0.
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QStringLiteral("10,11,9,8,7,6,5,4,3,2,1,0"));
    const TNavigationPaneOptions stored;
    EXPECT_EQ(stored.GetNavBarPanelIndex(TNavBarPanelKind::nbpkToday), 10);
    EXPECT_EQ(stored.GetNavBarPanelIndex(TNavBarPanelKind::nbpkCalendar), 11);
}

TEST_F(NavigationPaneOptionsFormTest, MovingDownAndTheLastRow)
{
    const auto form = Form();
    form->lvButtons()->setCurrentRow(form->lvButtons()->count() - 1);
    EXPECT_TRUE(form->btnMoveUp()->isEnabled());
    EXPECT_FALSE(form->btnMoveDown()->isEnabled());
    form->lvButtons()->setCurrentRow(0);
    form->btnMoveDown()->click();
    EXPECT_EQ(Rows(*form).mid(0, 3), (QStringList{"Calendar [x]", "Today [x]", "Contacts [x]"}));
    EXPECT_EQ(form->lvButtons()->currentItem()->text(), QStringLiteral("Today"));
    // with no row selected neither button moves anything
    form->lvButtons()->clearSelection();
    // clearSelection leaves the current row where it was, on Today in row 1, from which both moves
    // would be possible. The buttons must therefore go by the selection.
    form->UpdateButtons();
    EXPECT_FALSE(form->btnMoveUp()->isEnabled());
    EXPECT_FALSE(form->btnMoveDown()->isEnabled());
}

TEST_F(NavigationPaneOptionsFormTest, OKIsOffWhileNoButtonIsCheckedAndCancelStoresNothing)
{
    const auto form = Form();
    for (int i = 0; i < form->lvButtons()->count(); ++i)
        form->lvButtons()->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(form->btnOK()->isEnabled());
    form->RowOf(TNavBarPanelKind::nbpkNotes)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form->btnOK()->isEnabled());
    // The move and the changed check marks live in the list alone, so Cancel leaves both stored
    // strings empty.
    form->btnMoveDown()->click();
    form->btnCancel()->click();
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QString());
    EXPECT_EQ(TOptions::Sole()->NavBarPanelVisibleInfo(), QString());
}

TEST_F(NavigationPaneOptionsFormTest, UncheckedButtonsAreStoredHiddenOnOK)
{
    const auto form = Form();
    form->RowOf(TNavBarPanelKind::nbpkDiary)->setCheckState(Qt::Unchecked);
    form->btnOK()->click();
    // Diary is kind 5, so the sixth field turns 0 while the other eleven stay 1.
    EXPECT_EQ(TOptions::Sole()->NavBarPanelVisibleInfo(), QStringLiteral("1,1,1,1,1,0,1,1,1,1,1,1"));
}

TEST_F(NavigationPaneOptionsFormTest, ExecuteAnswersWhetherTheDialogClosedWithOK)
{
    TqvFunctionDialogAnswerer answerer;
    // Plays the user inside the modal call: it is handed the dialog that Execute opened, presses
    // OK and passes the dialog's result back as the modal answer. A dialog of another class is
    // declined with false.
    answerer.OnModalForm = [](QDialog& AForm, TModalResult& AResult) {
        auto* form = dynamic_cast<TNavigationPaneOptionsForm*>(&AForm);
        if (!form)
            return false;
        form->RowOf(TNavBarPanelKind::nbpkSearch)->setCheckState(Qt::Unchecked);
        form->btnOK()->click();
        AResult = static_cast<TModalResult>(form->result());
        return true;
    };
    const TqvScopedDialogAnswerer scope(&answerer);
    EXPECT_TRUE(TNavigationPaneOptionsForm::Execute(nullptr, &Caption));
    EXPECT_FALSE(TNavigationPaneOptions().GetNavBarPanelVisible(TNavBarPanelKind::nbpkSearch));
}

TEST_F(NavigationPaneOptionsFormTest, TheLastButtonMovedUpToTheTopShiftsEveryOtherDown)
{
    const auto form = Form();
    form->lvButtons()->setCurrentItem(form->RowOf(TNavBarPanelKind::nbpkRecycleBin));
    // Recycle Bin starts in row 11, so it takes eleven steps to reach row 0. It must stay the
    // current row after each one, or the next click would move another button.
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(form->btnMoveUp()->isEnabled()) << i;
        form->btnMoveUp()->click();
        EXPECT_EQ(form->lvButtons()->currentItem()->text(), QStringLiteral("Recycle Bin")) << i;
    }
    EXPECT_EQ(form->lvButtons()->currentRow(), 0);
    EXPECT_FALSE(form->btnMoveUp()->isEnabled());
    form->btnOK()->click();
    // Recycle Bin's field comes last and takes 11; the other kinds each lose one, Today going from
    // 11 to 10 and Search from 1 to 0.
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QStringLiteral("10,9,8,7,6,5,4,3,2,1,0,11"));
}
