// Cells of the record lists edited in place on the fixture data file: each
// column kind (text, date, date and time, number, percent, lookup list, work
// time) gets its editor, and the value is saved with the row's checks and read
// back from the file; a value that fails its check or that the database
// refuses is shown, keeps the row in edit with the value typed and stores
// nothing, and Escape drops it; browse mode, the recycle bin and a user
// without the right to edit leave every cell closed; a task's tree list edits
// its cells the same way.

#include "Contact.h"
#include "CustomFields.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "EditInfoForm.h"
#include "MultiUserTestSupport.h"
#include "Note.h"
#include "OptionsNotificationMgr.h"
#include "PasswordKinds.h"
#include "PriorityUtils.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewFrm.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "ViewsPageFileTest.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "qvCxGrid.h"
#include "qvCxGridEditors.h"
#include "qvDataChecker.h"
#include "qvDataCheckerUI.h"
#include "qvDBTreeList.h"
#include "qvDateEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Turns a record class into the number that CreateInfoWorkPage and the custom field manager take,
// so the tests can name kinds by class.
int32_t KindOf(TInfoClass AClass)
{
    return AClass->InfoTypeID();
}

// Presses a key in a widget and lets the queued work run.
void Press(QWidget* AWidget, int AKey)
{
    // The key goes straight to the widget, whichever one has the focus, and sendEvent returns only
    // when it has been handled. Qt's item delegates queue the commit and close that Enter causes,
    // so without the processEvents at the end a test would still find the editor open and the old
    // value stored.
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
    QApplication::processEvents();
}

// Selects the lookup item of the value in a combo box.
void Choose(QWidget* AEditor, const QVariant& AValue)
{
    // A fatal gtest assertion needs a void function and leaves only that function. When one fails
    // in a helper such as this, the test is marked failed but goes on with its next line.
    auto* combo = qobject_cast<QComboBox*>(AEditor);
    ASSERT_TRUE(combo) << "a lookup list";
    // The item is looked for by the value it carries, not by the text shown, so a case can name
    // the number it later expects in the file. findData gives -1 when the list has no such value.
    const int index = combo->findData(AValue);
    ASSERT_GE(index, 0) << AValue.toString().toStdString();
    combo->setCurrentIndex(index);
}

void TypeText(QWidget* AEditor, const QString& AText)
{
    auto* edit = qobject_cast<QLineEdit*>(AEditor);
    ASSERT_TRUE(edit) << "a text box";
    // setText replaces the whole content at once and clears the undo history. Tests that depend on
    // the caret, the selection or undo send keys through Key instead.
    edit->setText(AText);
}

void PickDate(QWidget* AEditor, const QDate& ADate)
{
    auto* edit = qobject_cast<TqvCxDateEdit*>(AEditor);
    ASSERT_TRUE(edit) << "the program's date box";
    // The date box takes the program's numeric date, so the QDate is converted first; DayOf makes
    // the opposite conversion when the stored value is checked.
    edit->SetDateValue(QDateToDateTime(ADate));
}

class RecordListCellEditingTest : public TViewsPageFileTest {
protected:
    // The base fixture is set up first, and only then is the data framework's interface replaced.
    // Set hands back the interface in force before, which TearDown needs.
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // a check's message box as the program shows it
        FOldUI = TqvDataFrameworkUI::Set(std::make_shared<TqvDataCheckerUI>());
    }
    // Undoes the set-up in reverse: the page goes while its data file and the interface it reports
    // to are still there, then the old interface returns, and the base fixture ends last.
    void TearDown() override
    {
        FPage.reset();
        TqvDataFrameworkUI::Set(FOldUI);
        TViewsPageFileTest::TearDown();
    }
    // The interface that was in force before the test, held from SetUp to TearDown.
    std::shared_ptr<IqvDataFrameworkUI> FOldUI;

    // The kind's page showing all its records.
    TInfoViewBaseForm& Page(int32_t AKind)
    {
        // The old page is destroyed by a call of its own. Passing the new page to a single reset
        // would create it while the old one was still alive, so two pages would exist for a
        // moment. Anything taken from the earlier page, such as a view, widget or index, is dead
        // from here on.
        FPage.reset();
        FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(AKind, NullID)));
        // A fixed size and a shown window give the cells real rectangles, which the mouse tests
        // click into.
        FPage->resize(1000, 600);
        FPage->show();
        FPage->ShowAllInfos();
        // a kind shown as a tree at first (tasks) is looked at as a table here
        if (FPage->GetViewType() == TGridViewType::gvtTree)
            FPage->SetViewType(TGridViewType::gvtTable);
        // Lets the queued show and layout work finish before a test asks for cells or rectangles.
        QApplication::processEvents();
        return *FPage;
    }
    // View, Widget and Rows ask the current page on each call rather than keep a pointer, so they
    // stay right after Page has replaced the form.
    TqvGridView* View() { return FPage->grdListMainView(); }
    QAbstractItemView* Widget() { return FPage->grdList()->ViewWidget(View()); }
    TDataSet* Rows() { return FPage->InfoViewDataSet()->DataSet(); }
    // The first row's cell of the field's column, the column shown.
    QModelIndex Cell(const QString& AField, int ARow = 0)
    {
        // An index is invalid when the view has no column of the field, which the tests can assert
        // on. A hidden column is shown first, and the update block ends before the column's number
        // is asked for, so the number belongs to the layout with the column in it. ARow counts
        // from 0.
        TqvGridItem* column = View()->GetItemByFieldName(AField);
        if (!column)
            return QModelIndex();
        if (!column->Visible()) {
            TqvGridViewUpdate update(View());
            column->SetVisible(true);
        }
        TqvGridDataModel* model = View()->DataController();
        return model->index(ARow, model->ColumnOfItem(column));
    }
    // Focuses the cell's row and opens the cell's editor; nullptr when none opens.
    QWidget* OpenEditor(const QModelIndex& ACell)
    {
        // The row is made current before the editor is asked for, as it would be for a user, and
        // queued work runs between the two steps. The public edit() does not ask the edit
        // triggers, but it still needs the item's editable flag. A null result therefore says that
        // the cell itself is closed, not merely that no click or key opens it.
        View()->SelectionModel()->setCurrentIndex(ACell,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        Widget()->edit(ACell);
        QApplication::processEvents();
        return Widget()->indexWidget(ACell);
    }
    int32_t RowKey(int ARow = 0)
    {
        // Reads the key from the data set, not from the view. The tests use a data set row and a
        // model row as the same number, so RowKey() and Cell(field) speak of the same record as
        // long as nothing has moved.
        return Rows()->RecordValue(ARow, Rows()->FieldByName(QStringLiteral("C_ID")).Index()).toInt();
    }
    QVariant Stored(const char* ATable, const QString& AField, int32_t AKey)
    {
        // Asks the file itself, not the page's data set, so it shows what was really saved while
        // the row may hold something else. For C_Company, T_Contact and key 7 it runs SELECT
        // C_Company FROM T_Contact WHERE C_ID = 7.
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3").arg(AField, QLatin1String(ATable)).arg(AKey));
    }
    // True while the row holds a change that is neither saved nor dropped. A refused save leaves
    // it true, and a finished save or a cancel makes it false.
    bool RowInEdit() { return Rows()->State() == TDataSetState::dsEdit; }
    // The row of the record (rows move when a saved value changes their order).
    int RowOf(int32_t AKey)
    {
        // Searches from the first row and returns -1 when the key is not listed. Call it again
        // after each save or refresh, because an earlier row number may by then belong to another
        // record.
        const int field = Rows()->FieldByName(QStringLiteral("C_ID")).Index();
        for (int row = 0; row < Rows()->RecordCount(); ++row)
            if (Rows()->RecordValue(row, field).toInt() == AKey)
                return row;
        return -1;
    }

    // Clicks, double-clicks and keys as the mouse and keyboard give them, on a
    // view whose slow-click rule counts time on the test's clock.
    TqvSlowClickEditing* Clicks(QAbstractItemView* AWidget)
    {
        // The rule lives in an object that is a child of the view. A view without one gives
        // nullptr, which is why the tests assert on this call before they use Wait or SlowClick.
        auto* clicks = AWidget->findChild<TqvSlowClickEditing*>();
        if (clicks && !FClockSet.contains(clicks)) {
            clicks->SetClock([this] { return FNow; });
            FClockSet << clicks;
        }
        return clicks;
    }
    // Moves the test's clock one step past the interval without sleeping, so that the next click
    // counts as separate from the one before. The view must have a slow-click object, since the
    // result of Clicks is used directly.
    void Wait(QAbstractItemView* AWidget) { FNow += Clicks(AWidget)->Interval() + 1; }
    // A point a few characters into the cell's text.
    static QPoint TextPoint(QAbstractItemView* AWidget, const QModelIndex& ACell)
    {
        // The x position is the cell's left edge, plus 4, plus the width of "Wo". With a left edge
        // of 100 and a text width of 20 the click lands at 124. It is inside the text, so a caret
        // placed there has characters on both sides and Delete has one to remove.
        const QRect rect = AWidget->visualRect(ACell);
        return {rect.left() + 4 + AWidget->fontMetrics().horizontalAdvance(QStringLiteral("Wo")), rect.center().y()};
    }
    static void Mouse(QAbstractItemView* AWidget, QEvent::Type AType, const QModelIndex& ACell)
    {
        // Item views take mouse input on their viewport, and visualRect uses the viewport's
        // coordinates, so both the point and the receiver belong to it. A release reports no
        // button as still held, while a press or double-click reports the left one.
        const QPoint point = TextPoint(AWidget, ACell);
        QMouseEvent event(AType, point, AWidget->viewport()->mapToGlobal(point), Qt::LeftButton,
                          AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget->viewport(), &event);
        QApplication::processEvents();
    }
    static void Click(QAbstractItemView* AWidget, const QModelIndex& ACell)
    {
        Mouse(AWidget, QEvent::MouseButtonPress, ACell);
        Mouse(AWidget, QEvent::MouseButtonRelease, ACell);
    }
    // The editor a slow click opens once the double-click interval passed.
    QLineEdit* SlowClick(QAbstractItemView* AWidget, const QModelIndex& ACell)
    {
        // The order matters: the wait separates this click from the last one, the click leaves the
        // cell pending, and OpenPendingEditor then opens it without a real timer. Returns nullptr
        // when the click left nothing pending, and also when the editor is not a line edit.
        Wait(AWidget);
        Click(AWidget, ACell);
        Clicks(AWidget)->OpenPendingEditor();
        return qobject_cast<QLineEdit*>(AWidget->indexWidget(ACell));
    }
    // Makes the widget's window the active one (the platform may take a
    // while) and gives the widget the focus: a window made active later
    // would give its focus back in the middle of a test's clicks.
    static void ActivateAndFocus(QWidget* AWidget)
    {
        AWidget->activateWindow();
        // Waits at most five seconds, handling events in slices of up to 50 ms. Running out of
        // time is not reported here, so a test that depends on the focus has to check it.
        QElapsedTimer deadline;
        deadline.start();
        while (QApplication::activeWindow() != AWidget->window() && deadline.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        AWidget->setFocus();
        QApplication::processEvents();
    }
    static void Key(QWidget* AWidget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // As Press, but with modifiers, which Ctrl+Z needs. The event carries no text, so this
        // suits command keys such as Delete, Enter and Escape but types no characters.
        QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
        QApplication::sendEvent(AWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers);
        QApplication::sendEvent(AWidget, &release);
        QApplication::processEvents();
    }

    // The page under test. It is null until Page is called, and each call replaces it.
    std::unique_ptr<TInfoViewBaseForm> FPage;
    // The time the slow-click rule sees. It moves only when a test adds to it, so the speed of the
    // machine cannot turn a slow click into a quick one.
    qint64 FNow = 100000;
    // The slow-click objects that already run on the test's clock, so that Clicks does not set it
    // again on each call.
    QSet<TqvSlowClickEditing*> FClockSet;
};

// Records the records the page asks the editors to open.
class TRecordingEditorOpener : public IEditInfoFormOpener {
public:
    // Notes the key and opens no window, so a double-click can be tested without a form taking the
    // focus. Repeated requests stay in the list, in order.
    void Open(const TEditInfoRequest& ARequest) override { Opened << ARequest.InfoID; }
    QList<int32_t> Opened;
};

// A stored timestamp's day.
QDate DayOf(const QVariant& AStored)
{
    // The value may arrive as a QDateTime or as the program's numeric date, so the type decides
    // the conversion; in both cases the time of day is dropped.
    return AStored.typeId() == QMetaType::QDateTime ? AStored.toDateTime().date() : DateTimeToQDate(AStored.toDouble());
}

} // namespace

TEST_F(RecordListCellEditingTest, EachColumnKindIsEditedInPlaceAndStored)
{
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    // Both custom fields are added before the first page is created, so that the events page is
    // built with their columns.
    ASSERT_TRUE(fields->Add(KindOf(TEvent::InfoClass()), QStringLiteral("Doors open"), TCustomFieldType::ctfDateTime));
    // The column name of a custom field is known only once it has been added. It must be read
    // before the next Add, which changes what the last added field is.
    const QString doorsField = fields->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(fields->Add(KindOf(TEvent::InfoClass()), QStringLiteral("Seats"), TCustomFieldType::cftNumber));
    const QString seatsField = fields->GetLastAddedField()->DBFieldName();

    // One column to try: where its value is stored, the kind of editor it must get, how to fill
    // that editor, and how to check what comes back from the file. The loop below does the rest in
    // the same way for each case.
    struct TCase {
        TInfoClass Class;
        const char* Table;
        QString Field;
        TqvGridEditorKind Kind;
        std::function<void(QWidget*)> Fill;
        std::function<void(const QVariant&)> Expect;
    };
    // Cases of one class stand together, so the loop opens one page for each class. The work time
    // case shows a conversion: "3 hours" is typed as text and 3 * 60 = 180 is expected in the
    // minutes column.
    const TCase cases[] = {
        {TContact::InfoClass(), "T_Contact", QStringLiteral("C_Company"), TqvGridEditorKind::ekText,
         [](QWidget* E) { TypeText(E, QStringLiteral("Harbour Works")); },
         [](const QVariant& V) { EXPECT_EQ(V.toString(), QStringLiteral("Harbour Works")); }},
        {TContact::InfoClass(), "T_Contact", QStringLiteral("C_Birthday"), TqvGridEditorKind::ekDate,
         [](QWidget* E) { PickDate(E, QDate(1990, 4, 12)); },
         [](const QVariant& V) { EXPECT_EQ(DayOf(V), QDate(1990, 4, 12)); }},
        {TContact::InfoClass(), "T_Contact", QStringLiteral("C_Gender"), TqvGridEditorKind::ekLookup,
         [](QWidget* E) { Choose(E, qlonglong(1)); }, [](const QVariant& V) { EXPECT_EQ(V.toInt(), 1); }},
        {TContact::InfoClass(), "T_Contact", QStringLiteral("C_Priority"), TqvGridEditorKind::ekLookup,
         [](QWidget* E) { Choose(E, qlonglong(2)); }, [](const QVariant& V) { EXPECT_EQ(V.toInt(), 2); }},
        {TTask::InfoClass(), "T_Task", QStringLiteral("C_EndTime"), TqvGridEditorKind::ekDate,
         [](QWidget* E) { PickDate(E, QDate(2031, 5, 20)); },
         [](const QVariant& V) { EXPECT_EQ(DayOf(V), QDate(2031, 5, 20)); }},
        {TTask::InfoClass(), "T_Task", QStringLiteral("C_CompletionPercent"), TqvGridEditorKind::ekInteger,
         [](QWidget* E) {
             auto* spin = qobject_cast<QSpinBox*>(E);
             ASSERT_TRUE(spin);
             // The limit is checked before the value is set because a spin box silently cuts a
             // value to its range; 40 fits under 100 and so must arrive unchanged.
             EXPECT_EQ(spin->maximum(), 100);
             spin->setValue(40);
         },
         [](const QVariant& V) { EXPECT_EQ(V.toInt(), 40); }},
        {TTask::InfoClass(), "T_Task", QStringLiteral("C_TotalWorkMinutes"), TqvGridEditorKind::ekText,
         [](QWidget* E) { TypeText(E, QStringLiteral("3 hours")); },
         [](const QVariant& V) { EXPECT_EQ(V.toInt(), 180); }},
        {TTask::InfoClass(), "T_Task", QStringLiteral("C_State"), TqvGridEditorKind::ekLookup,
         [](QWidget* E) { Choose(E, qlonglong(1)); }, [](const QVariant& V) { EXPECT_EQ(V.toInt(), 1); }},
        {TEvent::InfoClass(), "T_Event", QStringLiteral("C_Subject"), TqvGridEditorKind::ekText,
         [](QWidget* E) { TypeText(E, QStringLiteral("Board meeting")); },
         [](const QVariant& V) { EXPECT_EQ(V.toString(), QStringLiteral("Board meeting")); }},
        {TEvent::InfoClass(), "T_Event", QStringLiteral("C_Location"), TqvGridEditorKind::ekText,
         [](QWidget* E) { TypeText(E, QStringLiteral("Room 4")); },
         [](const QVariant& V) { EXPECT_EQ(V.toString(), QStringLiteral("Room 4")); }},
        {TEvent::InfoClass(), "T_Event", doorsField, TqvGridEditorKind::ekDateTime,
         [](QWidget* E) {
             // This editor is a container with two boxes, so its parts are found as children.
             // Enter is still sent to the container, which has to save both parts as one value.
             auto* date = E->findChild<TqvCxDateEdit*>();
             auto* time = E->findChild<QTimeEdit*>();
             ASSERT_TRUE(date && time) << "a date box and a time box";
             date->SetDateValue(QDateToDateTime(QDate(2030, 1, 2)));
             time->setTime(QTime(9, 30));
         },
         [](const QVariant& V) {
             // The same two forms of value as in DayOf, but here the time must survive too: 2
             // January 2030 with 9:30 has to come back as one moment.
             const QDateTime stored =
                 V.typeId() == QMetaType::QDateTime ? V.toDateTime() : DateTimeToQDateTime(V.toDouble());
             EXPECT_EQ(stored, QDateTime(QDate(2030, 1, 2), QTime(9, 30)));
         }},
        {TEvent::InfoClass(), "T_Event", seatsField, TqvGridEditorKind::ekFloat,
         [](QWidget* E) {
             auto* spin = qobject_cast<QDoubleSpinBox*>(E);
             ASSERT_TRUE(spin);
             spin->setValue(12.5);
         },
         [](const QVariant& V) { EXPECT_DOUBLE_EQ(V.toDouble(), 12.5); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        // The page is kept while the class stays the same, so the later cases of a class also show
        // that a list goes on working after earlier saves.
        if (!FPage || FPage->GetInfoClass() != c.Class)
            Page(KindOf(c.Class));
        ASSERT_GT(Rows()->RecordCount(), 0);
        // The key is taken before the edit, because a save may reorder the rows and row 0 may then
        // be another record.
        const int32_t key = RowKey();
        const QModelIndex cell = Cell(c.Field);
        ASSERT_TRUE(cell.isValid()) << "the page has a column of the field";
        // The kind is decided from the column and its field together, before an editor exists, so
        // a wrong choice is reported apart from a failure to open or fill one.
        EXPECT_EQ(TqvGridCellEditors::EditorKind(View()->DataController()->ItemOfColumn(cell.column()),
                                                 View()->DataController()->FieldOfColumn(cell.column())),
                  c.Kind);
        ASSERT_TRUE(View()->DataController()->flags(cell) & Qt::ItemIsEditable);
        QWidget* editor = OpenEditor(cell);
        ASSERT_TRUE(editor) << "an editor opens";
        c.Fill(editor);
        Press(editor, Qt::Key_Return);
        // After Enter three things must hold before the file is read: the editor is gone, the row
        // is out of edit, and no check has complained. Together they tell a real save from a value
        // that is merely still on the screen.
        EXPECT_FALSE(Widget()->indexWidget(cell)) << "the editor closed";
        EXPECT_FALSE(RowInEdit()) << "the row was saved";
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        c.Expect(Stored(c.Table, c.Field, key));
    }
}

TEST_F(RecordListCellEditingTest, ALookupCellShowsTheTextOfItsValueAndAnEditorLeftAsItWasWritesNothing)
{
    Page(KindOf(TContact::InfoClass()));
    const QModelIndex cell = Cell(QStringLiteral("C_Priority"));
    // The cell answers two roles: ValueRole gives the number held in the row, DisplayRole the name
    // the user reads. The test turns the number into its name and compares the two.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(),
              TPriorityUtils::GetPriorityName(cell.data(TqvGridDataModel::ValueRole).toInt()));
    QWidget* editor = OpenEditor(Cell(QStringLiteral("C_Company")));
    ASSERT_TRUE(editor);
    Press(editor, Qt::Key_Return);
    // Looks for browse rather than just the end of an edit: Enter on an untouched editor must not
    // leave the row changed or waiting to be saved.
    EXPECT_EQ(Rows()->State(), TDataSetState::dsBrowse) << "nothing was changed, nothing went into edit";
    // Escape closes an editor without writing
    editor = OpenEditor(Cell(QStringLiteral("C_Company")));
    ASSERT_TRUE(editor);
    const QString before = Cell(QStringLiteral("C_Company")).data().toString();
    // The text is changed before Escape, so it is the Escape, and not the rule for an unchanged
    // editor, that keeps the row untouched.
    TypeText(editor, QStringLiteral("never stored"));
    Press(editor, Qt::Key_Escape);
    EXPECT_FALSE(Widget()->indexWidget(Cell(QStringLiteral("C_Company"))));
    EXPECT_EQ(Rows()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Cell(QStringLiteral("C_Company")).data().toString(), before);
    // pictures and the creator are never edited
    for (const char* field : {"C_ID", "C_AttachmentFlag", "C_Creator"})
        EXPECT_FALSE(View()->DataController()->flags(Cell(QLatin1String(field))) & Qt::ItemIsEditable) << field;
}

TEST_F(RecordListCellEditingTest, AValueThatFailsItsCheckIsShownKeepsTheRowInEditAndStoresNothing)
{
    TInfoViewBaseForm& page = Page(KindOf(TTask::InfoClass()));
    const int32_t key = RowKey();
    // a due date first, then a start after it
    QWidget* editor = OpenEditor(Cell(QStringLiteral("C_EndTime")));
    ASSERT_TRUE(editor);
    // This date is saved first to give the check something to compare with. The start picked
    // later, 1 June 2031, falls after the due date of 20 May 2031, so it is the pair that fails,
    // not either date alone.
    PickDate(editor, QDate(2031, 5, 20));
    Press(editor, Qt::Key_Return);
    ASSERT_FALSE(RowInEdit());
    // The start is read after the first save, so it is the exact state that the refused second
    // save must leave behind.
    const QVariant storedStart = Stored("T_Task", QStringLiteral("C_StartTime"), key);

    // Saving the due date may have moved the task in the list, so its row is looked up by key
    // instead of taking row 0 again.
    editor = OpenEditor(Cell(QStringLiteral("C_StartTime"), RowOf(key)));
    ASSERT_TRUE(editor);
    PickDate(editor, QDate(2031, 6, 1));
    Press(editor, Qt::Key_Return);
    // The check concerns the whole row, so it runs when the row is saved, after the cell's value
    // has gone into it. That is why the row stays in edit with the new date while the file keeps
    // the old one.
    ASSERT_EQ(Messages.size(), 1) << "the check's message is shown";
    EXPECT_TRUE(RowInEdit()) << "the row keeps its edit";
    EXPECT_EQ(DayOf(Cell(QStringLiteral("C_StartTime"), RowOf(key)).data(TqvGridDataModel::ValueRole)),
              QDate(2031, 6, 1))
        << "the cell keeps the value typed";
    EXPECT_EQ(Stored("T_Task", QStringLiteral("C_StartTime"), key), storedStart) << "nothing stored";

    // Escape in the list drops the row's edit
    Press(Widget(), Qt::Key_Escape);
    EXPECT_FALSE(RowInEdit());
    // Once the edit is dropped, the cell must no longer show 1 June. The check runs on the row's
    // own value, not on its display text.
    EXPECT_NE(DayOf(Cell(QStringLiteral("C_StartTime"), RowOf(key)).data(TqvGridDataModel::ValueRole)),
              QDate(2031, 6, 1));
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsBrowse);
}

TEST_F(RecordListCellEditingTest, ASaveTheDatabaseRefusesIsShownAndTheRowKeepsTheValueTyped)
{
    Page(KindOf(TContact::InfoClass()));
    const int32_t key = RowKey();
    // Read before the trigger is made and compared at the end, to show that the refused update
    // left nothing behind.
    const QVariant company = Stored("T_Contact", QStringLiteral("C_Company"), key);
    // The exception has to exist before the trigger that names it. The trigger then fails each
    // update of a contact, so the value passes the program's own checks and is refused only by the
    // database. Reading is not affected, so the page and Stored go on working.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestKeepContact 'The contact stays as it is.'"),
          QStringLiteral("CREATE TRIGGER TR_TestKeepContact FOR T_Contact ACTIVE BEFORE UPDATE POSITION 9 AS BEGIN "
                         "EXCEPTION E_TestKeepContact; END")});
    QWidget* editor = OpenEditor(Cell(QStringLiteral("C_Company")));
    ASSERT_TRUE(editor);
    TypeText(editor, QStringLiteral("Refused Ltd"));
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(Messages.size(), 1);
    // Only the database's own sentence is looked for, as the message may carry other text around
    // it.
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("The contact stays as it is.")))
        << Messages.first().toStdString();
    EXPECT_TRUE(RowInEdit());
    // The two reads are meant to differ here: the cell shows what was typed, held in the row's
    // open edit, while the file still has the old company.
    EXPECT_EQ(Cell(QStringLiteral("C_Company")).data().toString(), QStringLiteral("Refused Ltd"));
    EXPECT_EQ(Stored("T_Contact", QStringLiteral("C_Company"), key), company);
}

TEST_F(RecordListCellEditingTest, BrowseModeAndTheRecycleBinLeaveEveryCellClosed)
{
    TInfoViewBaseForm& page = Page(KindOf(TContact::InfoClass()));
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    // Kept because the test switches the mode twice; its last line puts this value back.
    const TInfoViewMode mode = options->StoredInfoViewMode();
    options->SetInfoViewMode(TInfoViewMode::ivmBrowse);
    // The page is told directly that the option changed, and it has to adjust the cells it already
    // shows without being opened again.
    page.OptionsModified(TOptionsKinds{TOptionsKind::okInfoViewMode});
    // Looks at the closed state from three sides: no column of row 0 may be edited or ticked, no
    // click or key may start an editor, and a direct request opens none. It asks for the view anew
    // on each call, so it serves both browse mode and the recycle bin.
    auto noCellEditable = [this] {
        TqvGridDataModel* model = View()->DataController();
        for (int column = 0; column < model->columnCount(); ++column)
            EXPECT_FALSE(model->flags(model->index(0, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                << model->ItemOfColumn(column)->Name().toStdString();
        EXPECT_EQ(Widget()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(OpenEditor(Cell(QStringLiteral("C_Company"))));
    };
    noCellEditable();
    // Edit mode is set again before the recycle bin is shown. Otherwise the closed cells there
    // could still come from browse mode and would prove nothing about the bin.
    options->SetInfoViewMode(TInfoViewMode::ivmEdit);
    page.OptionsModified(TOptionsKinds{TOptionsKind::okInfoViewMode});
    EXPECT_TRUE(View()->DataController()->flags(Cell(QStringLiteral("C_Company"))) & Qt::ItemIsEditable);
    EXPECT_NE(Widget()->editTriggers(), QAbstractItemView::NoEditTriggers);

    {
        // Deletes the first contact so that the recycle bin has a row. The block releases the
        // record object before the page lists the deleted records.
        TDomainObjectPtr<> contact = TContact::ClassType()->Create(RowKey(), false);
        contact->Delete();
    }
    page.ShowDeletedInfos();
    // Without a row the checks on row 0 would pass for an empty list and say nothing.
    ASSERT_GT(Rows()->RecordCount(), 0);
    noCellEditable();
    options->SetInfoViewMode(mode);
}

TEST_F(RecordListCellEditingTest, ATasksTreeListEditsItsCellsAndSavesThem)
{
    auto& page = dynamic_cast<TTaskViewForm&>(Page(KindOf(TTask::InfoClass())));
    // Page has turned the tasks into a table, so the tree must be asked for again. The cast to a
    // reference throws if the page is not the tasks form.
    page.SetViewType(TGridViewType::gvtTree);
    QApplication::processEvents();
    TqvDBTreeList* tree = page.GetTreeList();
    ASSERT_TRUE(tree && tree->isVisible());
    const int column = tree->ColumnOfField(QStringLiteral("C_Subject"));
    ASSERT_GE(column, 0);
    const QModelIndex cell = tree->model()->index(0, column);
    // Making the cell current also moves the page's focused record. The key is read from that
    // record after queued work has run, so it belongs to the row about to be edited.
    tree->setCurrentIndex(cell);
    QApplication::processEvents();
    const int32_t key = page.FocusedInfoObject()->Key();
    ASSERT_TRUE(tree->model()->flags(cell) & Qt::ItemIsEditable);
    tree->edit(cell);
    QWidget* editor = tree->indexWidget(cell);
    ASSERT_TRUE(editor);
    TypeText(editor, QStringLiteral("Renamed in the tree"));
    Press(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // Rows() is the page's own data set, so this shows that an edit made in the tree is saved
    // there as well and not left open.
    EXPECT_FALSE(RowInEdit());
    EXPECT_EQ(Stored("T_Task", QStringLiteral("C_Subject"), key).toString(), QStringLiteral("Renamed in the tree"));

    // the work time typed as text in the tree too
    const int work = tree->ColumnOfField(QStringLiteral("C_TotalWorkMinutes"));
    ASSERT_GE(work, 0);
    QModelIndex workCell;
    // The new subject may have moved the task, so it is found again by its key, which the last
    // column carries under UserRole. Only rows at the top level are searched. If none matches, the
    // index stays invalid and the assertion stops the test.
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        if (page.FocusedInfoObject() &&
            tree->model()->index(row, tree->model()->columnCount() - 1).data(Qt::UserRole).toInt() == key)
            workCell = tree->model()->index(row, work);
    ASSERT_TRUE(workCell.isValid());
    tree->setCurrentIndex(workCell);
    tree->edit(workCell);
    editor = tree->indexWidget(workCell);
    ASSERT_TRUE(editor);
    // With the unit given as minutes the number is stored as it is: "45 min" becomes 45.
    TypeText(editor, QStringLiteral("45 min"));
    Press(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Stored("T_Task", QStringLiteral("C_TotalWorkMinutes"), key).toInt(), 45);

    // browse mode closes the tree's cells
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    options->SetInfoViewMode(TInfoViewMode::ivmBrowse);
    page.OptionsModified(TOptionsKinds{TOptionsKind::okInfoViewMode});
    EXPECT_FALSE(tree->model()->flags(tree->model()->index(0, column)) & Qt::ItemIsEditable);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    options->SetInfoViewMode(TInfoViewMode::ivmEdit);
}

TEST_F(RecordListCellEditingTest, AClickOnALineOfTheFocusedCardEditsThatValue)
{
    TInfoViewBaseForm& page = Page(KindOf(TContact::InfoClass()));
    page.SetViewType(TGridViewType::gvtCard);
    QApplication::processEvents();
    TqvGridView* cards = page.grdListCardView();
    QAbstractItemView* widget = page.grdList()->ViewWidget(cards);
    TqvGridDataModel* model = cards->DataController();
    ASSERT_GT(model->rowCount(), 0);
    // The first card is made the focused one before any click, so the clicks below meet a card
    // that is already chosen.
    cards->SelectionModel()->setCurrentIndex(model->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const int32_t key = RowKey();
    // The card view has its own columns, apart from those of the main view that Cell works on.
    // Nothing shows the company here, so it must already be visible for its line to have a
    // rectangle.
    TqvGridItem* company = cards->GetItemByFieldName(QStringLiteral("C_Company"));
    ASSERT_TRUE(company && company->Visible());
    const QModelIndex cell = model->index(0, model->ColumnOfItem(company));
    const QRect line = widget->visualRect(cell);
    ASSERT_FALSE(line.isEmpty()) << "the row's line in the card";
    // The rectangle of column 0 stands for the whole card, and the company's line has to lie
    // within it. A click on the line is then a click on that value of that card.
    EXPECT_TRUE(widget->visualRect(model->index(0, 0)).contains(line)) << "inside its card";
    const QPoint point = line.center();
    ActivateAndFocus(widget);
    ASSERT_TRUE(Clicks(widget)) << "the cards edit on slow clicks";
    // the first click chooses the card, the second edits its line
    Wait(widget);
    Click(widget, cell);
    // The card was focused by code, not by a click, so the first click counts as choosing it and
    // leaves no editor waiting.
    EXPECT_FALSE(Clicks(widget)->EditPending()) << "the card was only left focused";
    Wait(widget);
    // The second click is built by hand to land in the centre of the line, where Click would aim
    // near its left edge. The whole line must lead to the value.
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget->viewport()->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget->viewport(), &release);
    QApplication::processEvents();
    // A slow click opens nothing at once: the cell is only remembered, because a double-click may
    // still follow. The editor must appear when the waiting time is over, which the test brings
    // about itself.
    EXPECT_EQ(Clicks(widget)->PendingCell(), cell) << "the line clicked waits for the time of a double-click";
    EXPECT_FALSE(widget->indexWidget(cell));
    Clicks(widget)->OpenPendingEditor();
    QWidget* editor = widget->indexWidget(cell);
    ASSERT_TRUE(editor) << "the value's editor opens after the time of a double-click";
    // The editor's geometry and the line are both in the viewport's coordinates, so they can be
    // compared directly. The editor must cover the line clicked, not the card as a whole.
    EXPECT_TRUE(line.intersects(editor->geometry()));
    TypeText(editor, QStringLiteral("Card Street Works"));
    Press(editor, Qt::Key_Return);
    EXPECT_FALSE(RowInEdit());
    EXPECT_EQ(Stored("T_Contact", QStringLiteral("C_Company"), key).toString(), QStringLiteral("Card Street Works"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A user without the right to edit data, on a file that several users share.
class RecordListCellRightsTest : public TMultiUserFileTest {
protected:
    // This fixture does not derive from the page fixture above, so it registers the record, view
    // and view interface units itself, after the base set-up. Messages about missing rights are
    // collected in a list instead of being shown.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        RegisterViewUIUnits();
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
    }
    // The page is destroyed before the file closes, and the file closes before the units its
    // records come from are unregistered. Active is asked first, since a test may end with the
    // file already closed.
    void TearDown() override
    {
        FPage.reset();
        TUserRights::SetInfoShower(FOldShower);
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // The way rights messages were shown before the test, put back in TearDown.
    TUserRightsInfoShower FOldShower;
    QStringList Messages;
    std::unique_ptr<TInfoViewBaseForm> FPage;
};

} // namespace

TEST_F(RecordListCellRightsTest, AUserWhoMayNotEditDataGetsNoCellEditor)
{
    LoginAs(QStringLiteral("ALICE"));
    {
        // The contact is added while the user still has full rights, so the list opened later has
        // a row whose cells can be tested.
        TDomainObjectPtr<> contact = TContact::ClassType()->Create(NullID, false);
        contact->EnsureEditMode();
        contact->FieldByName(QStringLiteral("C_FullName")).SetAsString(QStringLiteral("Read only"));
        contact->Save();
    }
    // The user is logged out before the rights change and logs in again afterwards, so the second
    // session starts with the new rights.
    DBFile().Close({}, false, false);
    // Starts from the default rights and takes away only the right to edit, so closed cells can be
    // traced to that one right. The record packs the rights into one number, which is what the
    // user table stores.
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanEditData(false);
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(static_cast<int32_t>(rights.Value()))});
    LoginAs(QStringLiteral("ALICE"));
    // Makes sure that the changed number reached the user logged in, before the page is opened and
    // judged by it.
    ASSERT_FALSE(TUserRights::CanEditData());
    FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(KindOf(TContact::InfoClass()), NullID)));
    FPage->resize(800, 500);
    FPage->show();
    FPage->ShowAllInfos();
    QApplication::processEvents();
    TqvGridView* view = FPage->grdListMainView();
    TqvGridDataModel* model = view->DataController();
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_FALSE(FPage->CanEditCells());
    TqvGridItem* company = view->GetItemByFieldName(QStringLiteral("C_Company"));
    const QModelIndex cell = model->index(0, model->ColumnOfItem(company));
    EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable);
    QAbstractItemView* widget = FPage->grdList()->ViewWidget(view);
    EXPECT_EQ(widget->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A direct request goes past the edit triggers, so this also shows that the cell is closed by
    // its flag and not just out of reach of the mouse.
    widget->edit(cell);
    EXPECT_FALSE(widget->indexWidget(cell));
}

TEST_F(RecordListCellEditingTest, OnlyASlowClickOpensACellAndItsTextIsNotSelected)
{
    // Put in place before the page opens, so the double-click later is caught in the list.
    // SetOpener returns the opener used until now, which the last line gives back.
    auto opener = std::make_shared<TRecordingEditorOpener>();
    const std::shared_ptr<IEditInfoFormOpener> oldOpener = TEditInfoForms::SetOpener(opener);
    TInfoViewBaseForm& page = Page(KindOf(TContact::InfoClass()));
    QAbstractItemView* widget = Widget();
    ActivateAndFocus(widget);
    ASSERT_TRUE(Clicks(widget)) << "the table view edits on slow clicks";
    const int32_t key = RowKey();
    // Gives the company a known text directly in the file, long enough for a click a few
    // characters in to have text on both sides. The page reads it with RefreshView.
    Exec({QStringLiteral("UPDATE T_Contact SET C_Company = 'Harbour Works' WHERE C_ID = %1").arg(key)});
    page.RefreshView();
    QApplication::processEvents();
    // The refresh could have changed the order, so row 0 must still be the same contact before its
    // cell is used.
    ASSERT_EQ(RowKey(), key);
    widget = Widget();
    widget->setFocus();
    const QModelIndex company = Cell(QStringLiteral("C_Company"));
    const QVariant stored = Stored("T_Contact", QStringLiteral("C_Company"), key);
    ASSERT_EQ(Cell(QStringLiteral("C_Company")).data().toString(), QStringLiteral("Harbour Works"));

    // a click chooses the row, a quick second one is no edit
    Wait(widget);
    Click(widget, company);
    EXPECT_TRUE(widget->selectionModel()->isRowSelected(company.row(), QModelIndex()));
    // Only 100 passes on the test's clock, which is to be less than the interval, so the second
    // click belongs to the first. OpenPendingEditor is called all the same, to show that no cell
    // was left waiting.
    FNow += 100;
    Click(widget, company);
    Clicks(widget)->OpenPendingEditor();
    EXPECT_FALSE(widget->indexWidget(company)) << "a quick second click opens nothing";
    // a double-click opens the record's editor, and the click right after its
    // Escape (the window active again) opens no cell
    Wait(widget);
    Mouse(widget, QEvent::MouseButtonPress, company);
    Mouse(widget, QEvent::MouseButtonRelease, company);
    FNow += 100;
    // Follows Qt's own order for a double-click: press, release, double-click, release. The first
    // click could have left the cell waiting, and the double-click has to cancel that, otherwise a
    // cell would open behind the record's window.
    Mouse(widget, QEvent::MouseButtonDblClick, company);
    Mouse(widget, QEvent::MouseButtonRelease, company);
    EXPECT_EQ(opener->Opened, QList<int32_t>{key}) << "the double-click opened the record";
    Clicks(widget)->OpenPendingEditor();
    EXPECT_FALSE(widget->indexWidget(company)) << "the double-click's first click opens no cell";
    Wait(widget);
    // Plays the window becoming active again after the record's editor closed. Time is added
    // before and after it, so the next click opens nothing because the focus has just come back,
    // not because it came too soon.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(widget, &back);
    Wait(widget);
    Click(widget, company);
    Clicks(widget)->OpenPendingEditor();
    EXPECT_FALSE(widget->indexWidget(company)) << "the first click after the editor's window closed opens nothing";

    // a slow click opens the cell with the caret placed: Delete takes one
    // character, Ctrl+Z gives it back, and Enter then writes nothing
    QLineEdit* editor = SlowClick(widget, company);
    ASSERT_TRUE(editor) << "a slow click opens the cell";
    EXPECT_FALSE(editor->hasSelectedText());
    // The caret must stand where the click fell, not at the start. With nothing selected, Delete
    // then takes the one character to the right of it.
    EXPECT_GT(editor->cursorPosition(), 0);
    Key(editor, Qt::Key_Delete);
    // "Harbour Works" has 13 characters, so 12 must be left. Had the text been selected on
    // opening, the result would be an empty box.
    EXPECT_EQ(editor->text().size(), stored.toString().size() - 1) << "one character went, not the text";
    Key(editor, Qt::Key_Z, Qt::ControlModifier);
    // Undo brings back the very text that is stored, so the Enter after it finds nothing to write.
    EXPECT_EQ(editor->text(), stored.toString());
    Key(editor, Qt::Key_Return);
    EXPECT_FALSE(RowInEdit());
    EXPECT_EQ(Stored("T_Contact", QStringLiteral("C_Company"), key), stored);
    // the first click after the cell's editor closed chooses the row only;
    // Escape keeps the old value too
    EXPECT_FALSE(SlowClick(widget, company)) << "the click after the cell editor closed opens nothing";
    // The click before this one only chose the row again after the editor had closed, so this
    // second slow click is the one that opens the cell.
    editor = SlowClick(widget, company);
    ASSERT_TRUE(editor);
    // Here the text is selected on purpose and removed, so Escape has a real change to drop.
    editor->selectAll();
    Key(editor, Qt::Key_Delete);
    EXPECT_TRUE(editor->text().isEmpty());
    Key(editor, Qt::Key_Escape);
    EXPECT_FALSE(widget->indexWidget(company));
    EXPECT_FALSE(RowInEdit());
    EXPECT_EQ(Cell(QStringLiteral("C_Company")).data().toString(), stored.toString());
    EXPECT_EQ(Stored("T_Contact", QStringLiteral("C_Company"), key), stored);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    TEditInfoForms::SetOpener(oldOpener);
}

// A plain click on the row the page left highlighted selects and does no
// more, however long after: when the page opened, when the click gives the
// list the focus, after the record's editor window closed, after a cell
// editor closed; a Delete and an Enter that follow change nothing (a company
// "Harbour Works" became "Harbou Works"). A deliberate second click on the
// row opens the cell.
TEST_F(RecordListCellEditingTest, AClickOnTheRowThePageLeftHighlightedOnlySelects)
{
    // A way in which the list can be left with a highlighted row. Before brings it about, and the
    // same clicks and checks then follow for each case.
    struct TCase {
        const char* Name;
        std::function<void(TInfoViewBaseForm&, QAbstractItemView*)> Before;
    };
    const TCase cases[] = {
        {"the page just opened", [](TInfoViewBaseForm& APage, QAbstractItemView*) { APage.SetActiveControl(); }},
        {"the click gives the list the focus",
         [](TInfoViewBaseForm&, QAbstractItemView* AList) {
             // The focus is taken away and given back with the mouse reason, as a click from
             // another control would do just before its press arrives.
             AList->clearFocus();
             QApplication::processEvents();
             // (the press's focus comes before the press)
             AList->setFocus(Qt::MouseFocusReason);
         }},
        {"the record's editor window closed",
         [](TInfoViewBaseForm& APage, QAbstractItemView* AList) {
             APage.SetActiveControl();
             QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(AList, &back);
         }},
        {"a cell editor closed",
         [this](TInfoViewBaseForm& APage, QAbstractItemView* AList) {
             APage.SetActiveControl();
             const QModelIndex title = Cell(QStringLiteral("C_JobTitle"), AList->currentIndex().row());
             // Opens and closes an editor in another column of the same row, so the click on the
             // company that follows is the first one after a cell editor closed.
             AList->edit(title);
             QWidget* editor = AList->indexWidget(title);
             ASSERT_TRUE(editor);
             Key(editor, Qt::Key_Escape);
             ASSERT_FALSE(AList->indexWidget(title));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Page(KindOf(TContact::InfoClass()));
        // (the columns shown first: showing one lays the rows out again)
        Cell(QStringLiteral("C_Company"));
        // Shown now and not in the last case, where a new column would change the layout between
        // the preparation and the click.
        Cell(QStringLiteral("C_JobTitle"));
        ASSERT_TRUE(FPage->FocusedInfoObject());
        // The record is the one the page focused by itself, which need not be in row 0. Its row is
        // therefore found by key once the refresh is done.
        const int32_t key = FPage->FocusedInfoObject()->Key();
        Exec({QStringLiteral("UPDATE T_Contact SET C_Company = 'Harbour Works' WHERE C_ID = %1").arg(key)});
        FPage->RefreshView();
        QApplication::processEvents();
        QAbstractItemView* widget = Widget();
        ActivateAndFocus(widget);
        const QModelIndex company = Cell(QStringLiteral("C_Company"), RowOf(key));
        // These checks make sure of the starting point: the row is current and selected before any
        // click. Otherwise the first click would only be choosing another row.
        ASSERT_EQ(widget->currentIndex().row(), company.row()) << "the page's focused record";
        ASSERT_TRUE(widget->selectionModel()->isRowSelected(company.row(), QModelIndex())) << "left highlighted";
        ASSERT_TRUE(Clicks(widget));
        c.Before(*FPage, widget);
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
        // SlowClick waits out the interval first, so the click is not refused for being quick. It
        // also gives nullptr for an editor that is not a line edit, so the next line makes sure
        // that no editor of any sort is open.
        EXPECT_FALSE(SlowClick(widget, company)) << "the click only selects";
        EXPECT_FALSE(widget->indexWidget(company));
        // Enter goes to the list itself. If the click had opened or prepared an edit, this is
        // where a change could be saved, so the row and the file are both looked at next.
        Key(widget, Qt::Key_Return);
        EXPECT_FALSE(RowInEdit());
        EXPECT_EQ(Stored("T_Contact", QStringLiteral("C_Company"), key).toString(), QStringLiteral("Harbour Works"));
        // the deliberate second click edits
        QLineEdit* editor = SlowClick(widget, company);
        ASSERT_TRUE(editor) << "a second slow click on the chosen row opens the cell";
        // Ends the edit without writing before the next round replaces the page.
        Key(editor, Qt::Key_Escape);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordListCellEditingTest, EmptyingARecordsCaptionInPlaceIsRefusedWithTheFieldsMessage)
{
    // The kinds with the field that serves as the record's caption. Each field must be refused
    // when it is emptied.
    struct TCase {
        TInfoClass Class;
        const char* Table;
        const char* Field;
    };
    const TCase cases[] = {
        {TContact::InfoClass(), "T_Contact", "C_FullName"}, {TTask::InfoClass(), "T_Task", "C_Subject"},
        {TEvent::InfoClass(), "T_Event", "C_Subject"},      {TNote::InfoClass(), "T_Note", "C_Title"},
        {TPassword::InfoClass(), "T_Password", "C_Title"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        Messages.clear();
        Page(KindOf(c.Class));
        ASSERT_GT(Rows()->RecordCount(), 0);
        const QString field = QLatin1String(c.Field);
        const int32_t key = RowKey();
        const QVariant stored = Stored(c.Table, field, key);
        // An already empty caption could not show that a refusal keeps the old value, so the
        // fixture's record must have one.
        ASSERT_FALSE(stored.toString().trimmed().isEmpty());
        const QModelIndex cell = Cell(field);
        ASSERT_TRUE(cell.isValid());
        // The message names the column as the user sees it, so the expected text is built from the
        // view's caption: a column called "Subject" gives "Subject cannot be empty!".
        const QString caption = View()->DataController()->ItemOfColumn(cell.column())->Caption();
        // Spaces alone count as empty as well, so both inputs must give the same message.
        for (const QString& typed : {QString(), QStringLiteral("   ")}) {
            Messages.clear();
            QWidget* editor = OpenEditor(cell);
            ASSERT_TRUE(editor);
            TypeText(editor, typed);
            Press(editor, Qt::Key_Return);
            ASSERT_EQ(Messages.size(), 1) << "the empty caption is refused";
            EXPECT_EQ(Messages.first(), QStringLiteral("%1 cannot be empty!").arg(caption));
            // This differs from a row check that fails: the value is turned away before it reaches
            // the row, so there is no edit to drop, and both the cell and the file keep the old
            // caption.
            EXPECT_FALSE(RowInEdit()) << "nothing went into the row";
            EXPECT_EQ(Cell(field).data(TqvGridDataModel::ValueRole).toString(), stored.toString());
            EXPECT_EQ(Stored(c.Table, field, key), stored);
        }
        // another caption is taken
        Messages.clear();
        QWidget* editor = OpenEditor(cell);
        ASSERT_TRUE(editor);
        TypeText(editor, QStringLiteral("Renamed in place"));
        Press(editor, Qt::Key_Return);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // After two refusals the same cell still takes and saves a proper caption, so a refusal
        // does not leave the list stuck.
        EXPECT_EQ(Stored(c.Table, field, key).toString(), QStringLiteral("Renamed in place"));
    }
}

TEST_F(RecordListCellEditingTest, ATaskTreeRefusesAnEmptySubjectAndOpensACellOnlyOnASlowClick)
{
    auto& page = dynamic_cast<TTaskViewForm&>(Page(KindOf(TTask::InfoClass())));
    page.SetViewType(TGridViewType::gvtTree);
    QApplication::processEvents();
    TqvDBTreeList* tree = page.GetTreeList();
    ASSERT_TRUE(tree && tree->isVisible());
    ActivateAndFocus(tree);
    const int column = tree->ColumnOfField(QStringLiteral("C_Subject"));
    ASSERT_GE(column, 0);
    const QModelIndex cell = tree->model()->index(0, column);
    tree->setCurrentIndex(cell);
    QApplication::processEvents();
    const int32_t key = page.FocusedInfoObject()->Key();
    const QVariant stored = Stored("T_Task", QStringLiteral("C_Subject"), key);
    ASSERT_TRUE(Clicks(tree)) << "the tree list edits on slow clicks";
    // Qt's own trigger for a click on a selected item must be off. It would open cells by its own
    // rule, beside the slow-click one.
    EXPECT_FALSE(tree->editTriggers() & QAbstractItemView::SelectedClicked);
    Wait(tree);
    Click(tree, cell);
    // A second click within the interval, as in the table test; the tree list must keep to the
    // same rule.
    FNow += 100;
    Click(tree, cell);
    Clicks(tree)->OpenPendingEditor();
    EXPECT_FALSE(tree->indexWidget(cell)) << "a quick second click opens nothing";
    QLineEdit* editor = SlowClick(tree, cell);
    ASSERT_TRUE(editor) << "a slow click opens the subject";
    EXPECT_FALSE(editor->hasSelectedText());
    // The subject is emptied with keys, the way a user would do it, and Enter then asks for the
    // save that has to be refused.
    editor->selectAll();
    Key(editor, Qt::Key_Delete);
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1);
    // Only the end of the message is compared, since the caption in front of it is not looked up
    // here. The leading space makes sure that something stands before it.
    EXPECT_TRUE(Messages.first().endsWith(QStringLiteral(" cannot be empty!"))) << Messages.first().toStdString();
    // As in the table, an empty subject is stopped before it enters the row, so neither the row
    // nor the file has changed.
    EXPECT_FALSE(RowInEdit());
    EXPECT_EQ(Stored("T_Task", QStringLiteral("C_Subject"), key), stored);
}
