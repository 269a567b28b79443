// The comment pane of a record list while a record's editor, opened by a
// double-click on its row, is open: the pane shows the comment of the list's
// current record, and follows the rows the user goes to meanwhile.

#include "RecordListPageTest.h"

#include "Contact.h"
#include "DataSet.h"
#include "FixtureDataFile.h"
#include "InfoCommentFram.h"
#include "InfoMemoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "StandInInfoViewFrm.h"
#include "UserInput.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"
#include "qvCxGrid.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvRichViewUtils.h"
#include "StickyNote.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for tests that drive a record list and its comment pane together. Mouse replays raw
// mouse events on one cell, so that selection, current row and double-click handling run as they
// would for a user, and ShownEditors tells how many editor windows those events have left open.
class RecordListCommentPaneTest : public TRecordListPageTest {
protected:
    // The mouse on a point of the list, as it gives the events.
    static void Mouse(QAbstractItemView* AList, const QModelIndex& ACell, std::initializer_list<QEvent::Type> ATypes)
    {
        // visualRect answers in viewport coordinates, which is why the events below go to the
        // viewport and not to the view itself. The cell must already be laid out, so the page has
        // to be shown first.
        const QPoint point = AList->visualRect(ACell).center();
        for (const QEvent::Type type : ATypes) {
            // The last but one argument is the state of the buttons after the event: on a release
            // the left button is already up, so it is NoButton, while a press or a double-click
            // still holds it.
            QMouseEvent event(type, point, AList->viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers at once, so the events arrive strictly in the order given; what
            // they post for later runs in the single processEvents after the loop.
            QApplication::sendEvent(AList->viewport(), &event);
        }
        QApplication::processEvents();
    }
    static int ShownEditors()
    {
        // The visible forms are counted rather than the size of the pool, so a form that is kept
        // there hidden does not count as an open editor.
        int shown = 0;
        for (TEditInfoBaseForm* form : TEditInfoFormPool::Forms())
            shown += form->isVisible() ? 1 : 0;
        return shown;
    }
};

} // namespace

TEST_F(RecordListCommentPaneTest, WhileTheEditorADoubleClickOpenedIsOpenThePaneShowsTheCurrentRecordsComment)
{
    const int32_t kind = TContact::InfoClass()->InfoTypeID();
    IWorkPageForm* form = CreateInfoWorkPage(kind, NullID);
    ASSERT_NE(form, nullptr);
    FPage.reset(form->WorkPageWidget());
    auto* page = dynamic_cast<TInfoViewBaseForm*>(FPage.get());
    ASSERT_TRUE(page);
    // The list needs a real size and a shown window before its cells have rectangles to click on.
    FPage->resize(1100, 700);
    FPage->show();
    page->ShowAllInfos();
    QApplication::processEvents();
    auto* pane = qobject_cast<TInfoRichViewEditCommentFrame*>(page->InfoCommentFrame());
    ASSERT_TRUE(pane);
    TqvGridView* view = page->grdListMainView();
    QAbstractItemView* list = page->grdList()->ViewWidget(view);
    TqvGridDataModel* model = view->DataController();
    TDataSet* rows = page->InfoViewDataSet()->DataSet();
    const int comment = rows->FieldByName(QStringLiteral("C_CommentPlainText")).Index();
    // The mouse helper needs a column of the model, which is a different number from the field
    // index used with RecordValue above.
    const int nameColumn = model->ColumnOfItem(view->GetItemByFieldName(QStringLiteral("C_FullName")));
    int commented = -1, plain = -1;
    // The conditional picks which variable receives the row, so the last row of each sort wins:
    // with comments "", "a", "" the result is commented = 1 and plain = 2. A sort that is not
    // found stays at -1, which the assertions below catch.
    for (int row = 0; row < model->rowCount(); ++row)
        (rows->RecordValue(row, comment).toString().isEmpty() ? plain : commented) = row;
    ASSERT_GE(commented, 0);
    ASSERT_GE(plain, 0);
    const QString text = QString::fromUtf8(FixtureContactComment);

    // a record without a comment is current; the other one is double-clicked
    view->SelectionModel()->setCurrentIndex(model->index(plain, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    // The pane has to be empty beforehand, otherwise the text found after the double-click could
    // be left over from an earlier row.
    EXPECT_TRUE(pane->edtComment()->PlainText().isEmpty());
    // Qt reports a double-click as press, release, double-click, release; the first press is what
    // moves the current row before the editor opens.
    Mouse(list, model->index(commented, nameColumn),
          {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
           QEvent::MouseButtonRelease});
    ASSERT_EQ(ShownEditors(), 1) << "the double-click opened the record's editor";
    EXPECT_EQ(list->currentIndex().row(), commented);
    EXPECT_EQ(pane->edtComment()->PlainText(), text) << "the pane shows the record's comment";
    // the user goes to other rows while the editor stays open
    Mouse(list, model->index(plain, nameColumn), {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    // The empty pane proves that it left the commented row, so the text expected after the next
    // click must have been loaded anew.
    EXPECT_TRUE(pane->edtComment()->PlainText().isEmpty());
    Mouse(list, model->index(commented, nameColumn), {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    EXPECT_EQ(pane->edtComment()->PlainText(), text);
    // Plain clicks on rows must neither close the open editor nor open a second one.
    EXPECT_EQ(ShownEditors(), 1);
}

// The pane's rich text on the list of contacts: a letter typed at the end of
// a comment and taken back, then another row chosen, leaves the contact as
// it was (no save, no new modification time); a letter typed is saved when
// the user goes to another row.
TEST_F(RecordListCommentPaneTest, APaneLetterTypedAndTakenBackLeavesTheRecordAsItWas)
{
    // With the clock fixed, a save made during the test is recognisable by the day in its
    // modification time.
    SetClock([] { return EncodeDateTime(2026, 3, 6, 10, 0, 0, 0); });
    // The guard puts the clock back also when an ASSERT leaves the test early, so later tests do
    // not run on the fixed time.
    const auto restoreClock = qScopeGuard([] { SetClock(nullptr); });
    TInfoViewBaseForm& page = Page(TContact::InfoClass()->InfoTypeID());
    ShowActive(FPage.get());
    page.ShowAllInfos();
    QApplication::processEvents();
    auto* pane = qobject_cast<TInfoRichViewEditCommentFrame*>(page.InfoCommentFrame());
    ASSERT_TRUE(pane);
    TDBRichViewEditDx* text = pane->edtComment()->GetRichView();
    TqvGridView* view = page.grdListMainView();
    TqvGridDataModel* model = view->DataController();
    TDataSet* rows = page.InfoViewDataSet()->DataSet();
    const int comment = rows->FieldByName(QStringLiteral("C_CommentPlainText")).Index();
    const int key = rows->FieldByName(QStringLiteral("C_ID")).Index();
    int commented = -1, plain = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        (rows->RecordValue(row, comment).toString().isEmpty() ? plain : commented) = row;
    ASSERT_GE(commented, 0);
    ASSERT_GE(plain, 0);
    const QString table = TContact::ClassType()->GetPhysicalTableName();
    // Position 0 is the commented record and position 1 the plain one, the same order as in the
    // array of earlier states below. The keys let the database be asked directly, independent of
    // what the list currently shows.
    const int32_t ids[] = {rows->RecordValue(commented, key).toInt(), rows->RecordValue(plain, key).toInt()};
    // Gives a record's state in the database as one string, the modification time, " / " and the
    // comment's bytes in hex. Comparing two such strings reveals a new time as well as a change in
    // the rich text that would not show in its plain text.
    auto stored = [&](int ARow) {
        const int32_t id = ids[ARow == commented ? 0 : 1];
        return Scalar(QStringLiteral("SELECT CAST(C_LastModificationTime AS VARCHAR(30)) FROM %1 WHERE C_ID = %2")
                          .arg(table)
                          .arg(id))
                   .toString() +
               QStringLiteral(" / ") +
               QString::fromLatin1(Scalar(QStringLiteral("SELECT C_Comment FROM %1 WHERE C_ID = %2").arg(table).arg(id))
                                       .toByteArray()
                                       .toHex());
    };
    // Leaving a row is what makes the pane save, so each check of the database comes after a call
    // of this.
    auto go = [&](int ARow) {
        view->SelectionModel()->setCurrentIndex(model->index(ARow, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    };
    // The click gives the editor the cursor, and Ctrl+End then moves it behind the last character,
    // so the place clicked does not matter.
    auto type = [text](std::initializer_list<Qt::Key> AKeys) {
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        for (Qt::Key each : AKeys)
            QTest::keyClick(text, each);
        QApplication::processEvents();
    };
    // Taken before the first key is typed, since the loop compares against the untouched records.
    const QString before[] = {stored(commented), stored(plain)};

    for (const int row : {commented, plain}) {
        SCOPED_TRACE(row == commented ? "a comment" : "no comment");
        go(row);
        const QString shown = text->toPlainText();
        // The text ends up the same, but the editor has been through two edits; a pane that only
        // noted that something was typed would save here.
        type({Qt::Key_X, Qt::Key_Backspace});
        EXPECT_EQ(text->toPlainText(), shown);
        go(row == commented ? plain : commented);
        EXPECT_EQ(stored(row), before[row == commented ? 0 : 1]);
    }

    go(commented);
    // The exclamation mark is easy to find again at the end of the stored plain text.
    type({Qt::Key_Exclam});
    go(plain);
    EXPECT_TRUE(stored(commented).startsWith(QStringLiteral("2026-03-06"))) << stored(commented).toStdString();
    // The plain text lies in a column of its own beside the rich comment, so it is checked
    // separately.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_CommentPlainText FROM %1 WHERE C_ID = %2").arg(table).arg(ids[0]))
                    .toString()
                    .endsWith(QLatin1Char('!')));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// Text dropped from another window onto the comment pane while the cursor
// stands in the list (a rich text on the contacts' page, a memo on the
// desktop notes' page) is saved with the record when the user goes to
// another row, and when the page closes (the main window asks the page
// whether it may close, then frees it).
TEST_F(RecordListCommentPaneTest, TextDroppedOnThePaneWithoutTheFocusIsSaved)
{
    struct TCase {
        const char* Name;
        // A function rather than the class itself, so the class is asked for only when its case
        // runs.
        TInfoClass (*Kind)();
        bool ClosingThePage;
    };
    const TCase cases[] = {
        {"contacts, another row", [] { return TContact::InfoClass(); }, false},
        {"contacts, the page closed", [] { return TContact::InfoClass(); }, true},
        {"desktop notes, another row", [] { return TStickyNote::InfoClass(); }, false},
        {"desktop notes, the page closed", [] { return TStickyNote::InfoClass(); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TInfoClass kind = c.Kind();
        TInfoViewBaseForm& page = Page(kind->InfoTypeID());
        ShowActive(FPage.get());
        page.ShowAllInfos();
        QApplication::processEvents();
        TqvGridView* view = page.grdListMainView();
        TqvGridDataModel* model = view->DataController();
        // Row 0 receives the drop and row 1 is the one gone to afterwards.
        ASSERT_GE(model->rowCount(), 2);
        view->SelectionModel()->setCurrentIndex(model->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QAbstractItemView* list = page.grdList()->ViewWidget(view);
        // With the focus in the list, the pane has none to lose, so the save cannot come from a
        // focus change.
        list->setFocus();
        QApplication::processEvents();
        // Read from the dataset's current record, hence after row 0 was made current and before
        // the page may be freed.
        const int32_t id = page.InfoViewDataSet()->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The two kinds of pane hold different editors; the scroll area is their common base and
        // is enough to reach the viewport. Any other frame leaves this null and stops the test.
        QAbstractScrollArea* box = nullptr;
        if (auto* rich = qobject_cast<TInfoRichViewEditCommentFrame*>(page.InfoCommentFrame()))
            box = rich->edtComment()->GetRichView();
        else if (auto* memo = qobject_cast<TInfoMemoCommentFrame*>(page.InfoCommentFrame()))
            box = memo->mmComment();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(list->hasFocus());
        QWidget* target = box->viewport();
        // The drop lands three pixels inside the bottom right corner, at (297, 97) in a viewport
        // of 300 by 100, so that the text goes behind any existing comment.
        ASSERT_TRUE(DropText(target, QPoint(target->width() - 3, target->height() - 3), QStringLiteral("Zq")));
        // QPlainTextEdit and QTextEdit share no base that offers toPlainText, so the cast chooses
        // between them.
        const QString shown = qobject_cast<QPlainTextEdit*>(box) ? qobject_cast<QPlainTextEdit*>(box)->toPlainText()
                                                                 : qobject_cast<QTextEdit*>(box)->toPlainText();
        ASSERT_TRUE(shown.endsWith(QStringLiteral("Zq")));
        if (c.ClosingThePage) {
            EXPECT_TRUE(page.CloseQuery());
            // From here on page, view, model, list and box are dangling; the check below uses only
            // id, shown and kind, which do not belong to the page.
            FPage.reset();
        } else {
            view->SelectionModel()->setCurrentIndex(model->index(1, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        QApplication::processEvents();
        // A kind that names no plain text field is checked in its comment field itself.
        const QString column = kind->GetCommentPlainTextFieldName().isEmpty() ? kind->GetCommentFieldName()
                                                                              : kind->GetCommentPlainTextFieldName();
        // The whole text is compared, not just the dropped letters, so a save that lost the
        // earlier comment would fail too.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                             .arg(column, kind->DomainClass()->GetActualTableName())
                             .arg(id))
                      .toString(),
                  shown);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}
