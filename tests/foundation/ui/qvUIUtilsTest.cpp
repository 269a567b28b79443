/*
 * Runs the UI helpers against real Qt widgets and small in-memory data sets: busy cursors,
 * switched-off handlers, focus, posting of edits, form creation, tree nodes, fonts and gradients.
 * Some TUIUtils helpers keep state between calls, such as the busy depth and the main form, so the
 * tests put back what they set. For posting, TBoundPanel and TRichPanel are two kinds of owner
 * around an editor, and they count how often they are asked. Tests that depend on the focus show
 * and activate their window first, and the gradient tests compare pixels painted into images.
 */
#include "Exception.h"
#include "MemDataSet.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "qvEditorServices.h"
#include "qvFontUtils.h"
#include "qvGraphicsUtils.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

#include <gtest/gtest.h>

// DoBusy counts its calls: two on and one off still leave the wait cursor, and the second off
// brings back the cursors as they were before the first on.
TEST(UIUtils, NestedBusyCallsRestoreTheCursorsOnlyAtTheLastNotBusy)
{
    QWidget main;
    main.setCursor(Qt::PointingHandCursor);
    // The main form has a cursor of its own here, which would hide a lost one: coming back to the
    // pointing hand shows that it was remembered and not just unset.
    TUIUtils::SetMainForm(&main);
    TUIUtils::DoBusy(true);
    TUIUtils::DoBusy(true);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(main.cursor().shape(), Qt::WaitCursor);
    TUIUtils::DoBusy(false);
    EXPECT_EQ(main.cursor().shape(), Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    TUIUtils::DoBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main.cursor().shape(), Qt::PointingHandCursor);

    // a procedure that raises: the cursors come back and the error passes on
    EXPECT_THROW(TUIUtils::DoBusy([] { throw Exception(QStringLiteral("failed")); }), Exception);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The depth must be 0 again after the exception. A count left at 1 would keep the wait cursor
    // through later balanced calls.
    EXPECT_EQ(TUIUtils::BusyDepth(), 0);
    int seen = 0;
    TUIUtils::DoBusy<int>(std::function<void(int)>([&](int AValue) { seen = AValue; }), 42);
    EXPECT_EQ(seen, 42);
    // The main form is a local of this test, so the helper must let go of its address before it is
    // destroyed.
    TUIUtils::SetMainForm(nullptr);
}

TEST(UIUtils, SwitchedOffHandlersComeBackToTheirOwnControlsInAnyOrder)
{
    struct TControl {
        std::function<void()> OnChange;
    } a, b;
    int calls = 0;
    a.OnChange = [&] { calls += 1; };
    b.OnChange = [&] { calls += 10; };
    // The handler is taken out of the control's own variable and kept aside until the matching
    // call with false puts it back.
    TUIUtils::DisableEvent(a.OnChange, true);
    TUIUtils::DisableEvent(b.OnChange, true);
    TUIUtils::DisableEvent(a.OnChange, false); // not the reverse order
    TUIUtils::DisableEvent(b.OnChange, false);
    a.OnChange();
    b.OnChange();
    // The handlers add 1 and 10, so the sum tells how often each ran: 11 is once each.
    EXPECT_EQ(calls, 11);

    QLineEdit edit;
    int edits = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++edits; });
    // For a widget, the switch holds back its signals: of the two setText calls only the one after
    // switching on again is counted.
    TUIUtils::DisableEvent(&edit, true);
    edit.setText(QStringLiteral("filled in code"));
    TUIUtils::DisableEvent(&edit, false);
    edit.setText(QStringLiteral("typed"));
    EXPECT_EQ(edits, 1);
}

TEST(UIUtils, ChoosesDropDownRowsAndMeasuresCheckBoxes)
{
    // The suggestion is kept within 8 and 64: 7 is raised to 8, 20 stays, 100 is cut to 64.
    struct TCase {
        int Suggested, Rows;
    } cases[] = {{0, 8}, {7, 8}, {8, 8}, {20, 20}, {64, 64}, {100, 64}};
    for (const TCase& c : cases)
        EXPECT_EQ(TUIUtils::GetBestDropDownRows(c.Suggested), c.Rows) << c.Suggested;

    QCheckBox check(QStringLiteral("&Remember me"));
    // Measured with TextShowMnemonic, so the ampersand takes no width of its own; 32 pixels are
    // added to the text. A control of another kind, as below, answers its present width.
    EXPECT_EQ(TUIUtils::GetBestSizeOfCtrl(&check),
              QFontMetrics(check.font()).size(Qt::TextShowMnemonic, check.text()).width() + 32);
    QWidget other;
    other.resize(77, 10);
    EXPECT_EQ(TUIUtils::GetBestSizeOfCtrl(&other), 77);
    // The low 16 bits are x and the high 16 bits y, both unsigned: 0x00120034 gives (0x34, 0x12),
    // and a high word of 0xFFFF stays 65535 and does not become -1.
    EXPECT_EQ(TUIUtils::MakePoint(0x00120034u), QPoint(0x34, 0x12));
    EXPECT_EQ(TUIUtils::MakePoint(0xFFFF0001u), QPoint(1, 0xFFFF));
}

TEST(UIUtils, FocusShowsTheTabPageOfTheControlAndFindsTheOuterForm)
{
    QDialog outer;
    auto* inner = new QDialog(&outer);
    // With the flag Qt::Widget the inner dialog is a part of the outer one and no window of its
    // own, which makes it a form in a form.
    inner->setWindowFlags(Qt::Widget);
    auto* tabs = new QTabWidget(inner);
    tabs->addTab(new QWidget, QStringLiteral("First"));
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Second"));
    auto* edit = new QLineEdit(page);
    edit->setText(QStringLiteral("abc"));
    outer.show();
    outer.activateWindow();
    QApplication::setActiveWindow(&outer);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The edit stands on the second page, which is hidden, and a hidden control cannot take the
    // focus. The helper must turn to page 1 before it focuses the edit and selects its text.
    TUIUtils::FocusAndSelectAll(edit);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
    // The page itself has no focus; it counts as active because the focused edit is inside it.
    EXPECT_TRUE(TUIUtils::WinControlIsActive(page));
    EXPECT_EQ(TUIUtils::GetSelTextState(), TSelTextState::stsHasSelText);
    edit->deselect();
    EXPECT_EQ(TUIUtils::GetSelTextState(), TSelTextState::stsNoSelText);
    EXPECT_FALSE(TUIUtils::FocusedWindowIsReadOnly());
    TUIUtils::SetEditCtrlReadOnly(edit, true);
    EXPECT_TRUE(TUIUtils::FocusedWindowIsReadOnly());
    // A read-only edit is also shown by its colour: its background role takes the application's
    // button colour.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(TUIUtils::GetFormOfControlAt(edit), &outer); // a form in a form: the outer one
    EXPECT_EQ(TUIUtils::GetFormOfComponentAt(tabs), &outer);
    QObject plain;
    EXPECT_EQ(TUIUtils::GetFormOfComponentAt(&plain), nullptr);
    EXPECT_EQ(TUIUtils::GetActualActiveForm(), &outer);
    // Without a control given, the owner is the active form; a form that is given is returned as
    // it is.
    EXPECT_EQ(TUIUtils::GetOwner(nullptr), &outer);
    EXPECT_EQ(TUIUtils::GetOwner(inner), inner);

    TUIUtils::DisableControl(tabs, true, true);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(tabs->isEnabled());
    // Enabling has to reach the children as well: in Qt a child that was itself disabled stays so
    // when only its parent is enabled.
    TUIUtils::DisableControl(tabs, false, true);
    EXPECT_TRUE(edit->isEnabled());
}

namespace {

// A data-aware edit panel: writes its editor's text into its field, the row
// put into edit state first.
class TBoundPanel : public QWidget, public IqvDataLinkOwner {
public:
    TBoundPanel() { Editor = new QLineEdit(this); }
    TDataLink* GetDataLink() override { return &Link; }
    // Leaves the row in edit state, since nothing here posts it. Updates counts the calls, which
    // is how the tests see that the panel was asked.
    void UpdateRecord() override
    {
        if (!Link.Editing())
            Link.DataSet()->Edit();
        Link.DataSet()->FieldByName(QStringLiteral("C_Name")).SetValue(Editor->text());
        ++Updates;
    }
    TDataLink Link;
    QLineEdit* Editor;
    int Updates = 0;
};

// A set of names with one row, "Ada".
void MakeNames(TMemDataSet& ASet)
{
    // The field has to be defined before CreateDataSet, which builds the set from these
    // definitions.
    ASet.FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 20);
    ASet.CreateDataSet();
    ASet.AppendRecord({QStringLiteral("Ada")});
}

// Is both the interface and the widget around the editor. A plain text edit placed inside it knows
// nothing of the interface; Finished counts how often the end of its editing was passed on.
class TRichPanel : public QWidget, public IqvDBRichViewEdit {
public:
    QWidget* RichViewEditWidget() override { return this; }
    void EditingFinished() override { ++Finished; }
    int Finished = 0;
};

} // namespace

TEST(UIUtils, PostEditValueAsksTheDataAwareControlElseEndsTheEditing)
{
    TMemDataSet people;
    MakeNames(people);
    TDataSource source(&people);
    TBoundPanel bound;
    // Joins the panel to the data set, so that the link's state follows the edit state of the set.
    bound.Link.SetDataSource(&source);
    int finished = 0;
    QObject::connect(bound.Editor, &QLineEdit::editingFinished, [&] { ++finished; });
    bound.Editor->setText(QStringLiteral("Grace"));
    TUIUtils::PostEditValue(bound.Editor); // browsing: nothing to write
    EXPECT_EQ(bound.Updates, 0);
    // The same call as before, but now the row is being edited, so the text "Grace" goes into the
    // field. The first call, with the row only browsed, had to leave it alone.
    people.Edit();
    TUIUtils::PostEditValue(bound.Editor);
    EXPECT_EQ(bound.Updates, 1);
    EXPECT_EQ(people.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("Grace"));
    EXPECT_EQ(finished, 0); // a bound control is not told that editing ended

    // a spin box whose typed text was not taken yet
    QSpinBox spin;
    spin.setRange(0, 100);
    spin.setKeyboardTracking(false); // the value is taken when editing ends
    // Setting the text of the inner line changes only what is shown: with keyboard tracking off
    // the spin box keeps 0 until its editing ends, which PostEditValue brings about.
    spin.findChild<QLineEdit*>()->setText(QStringLiteral("42"));
    EXPECT_EQ(spin.value(), 0);
    TUIUtils::PostEditValue(&spin);
    EXPECT_EQ(spin.value(), 42);

    TRichPanel rich;
    auto* inRich = new QPlainTextEdit(&rich);
    TUIUtils::PostEditValue(inRich);
    EXPECT_EQ(rich.Finished, 1);
    // A null control is accepted and does nothing.
    TUIUtils::PostEditValue(nullptr);

    rich.show();
    rich.activateWindow();
    QApplication::setActiveWindow(&rich);
    inRich->setFocus();
    // The panel has two base classes, so the address of its interface part differs from that of
    // its widget part. The cast makes the comparison use the interface address.
    EXPECT_EQ(TUIUtils::FindActiveQvDBRichViewEdit(), static_cast<IqvDBRichViewEdit*>(&rich));
}

// The window's boxes that the user changed (here through the line's own
// insert, the path of a drop or a paste) are posted whatever has the focus,
// each once: a box left as it showed enters nothing, the window's tool bars
// and the windows inside it are not its values, a bound control writes the
// change although its row is not edited yet, and a value one post shows in a
// line that held the user's change gives way to the user's text.
TEST(UIUtils, PostEditValuesPostsEveryBoxTheUserChangedWhateverHasTheFocus)
{
    TMemDataSet people;
    MakeNames(people);
    TDataSource source(&people);
    // (made before the window: a line that loses the focus as the window
    // goes still tells of the edit's end)
    QMap<QLineEdit*, QStringList> posted;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The boxes play different parts: one has the focus, one overwrites its neighbour when posted,
    // one is never changed at first, and others sit in a bound panel, a rich panel, a tool bar and
    // another window. Only some of them may be posted.
    auto* focused = new QLineEdit(&window);
    auto* showing = new QLineEdit(&window); // its post shows a value in the next line
    auto* dropped = new QLineEdit(&window);
    auto* untouched = new QLineEdit(&window);
    auto* bound = new TBoundPanel;
    bound->Link.SetDataSource(&source);
    auto* rich = new TRichPanel;
    auto* memo = new QPlainTextEdit(rich);
    auto* bar = new QToolBar(&window);
    auto* inBar = new QLineEdit;
    bar->addWidget(inBar);
    for (QWidget* w : std::initializer_list<QWidget*>{focused, showing, dropped, untouched, bound, rich, bar})
        layout->addWidget(w);
    // A child of the window as an object, but as a dialog a window of its own, so the box inside
    // it belongs to that window.
    QDialog inner(&window);
    auto* inInner = new QLineEdit(&inner);

    // Keeps the text each line held at the moment its editing ended, in order, so a double post or
    // a replaced text shows up in the list.
    for (QLineEdit* line : {focused, showing, dropped, untouched, inBar, inInner})
        QObject::connect(line, &QLineEdit::editingFinished, [&posted, line] { posted[line] << line->text(); });
    // Connected after the recorder, so posting "showing" first records its own text and then puts
    // "shown" over the text in "dropped", which has not been posted yet or not again.
    QObject::connect(showing, &QLineEdit::editingFinished, [dropped] { dropped->setText(QStringLiteral("shown")); });

    window.show();
    QApplication::setActiveWindow(&window);
    focused->setFocus();
    // Focus changes end the editing of a line and would be recorded too, so they are settled
    // before any text goes in.
    QApplication::processEvents();
    ASSERT_TRUE(focused->hasFocus());
    for (QLineEdit* line : {showing, dropped, inBar, inInner, bound->Editor})
        line->insert(QStringLiteral("Zq"));
    memo->insertPlainText(QStringLiteral("Zq"));
    // Sets the starting point: inserted text counts as pending, an unchanged box does not.
    ASSERT_TRUE(TUIUtils::EditPending(dropped));
    ASSERT_FALSE(TUIUtils::EditPending(untouched));

    // Must post "Zq" for "dropped" although "showing" overwrites that line in the same run, so the
    // user's text has to be put back or held aside.
    TUIUtils::PostEditValues(&window);
    EXPECT_EQ(posted.value(showing), QStringList{QStringLiteral("Zq")});
    EXPECT_EQ(posted.value(dropped), QStringList{QStringLiteral("Zq")}) << "the user's text, not the one shown";
    EXPECT_TRUE(posted.value(focused).isEmpty()) << "left as it showed";
    EXPECT_TRUE(posted.value(untouched).isEmpty());
    EXPECT_TRUE(posted.value(inBar).isEmpty()) << "a tool bar's box";
    EXPECT_TRUE(posted.value(inInner).isEmpty()) << "another window's box";
    EXPECT_EQ(bound->Updates, 1) << "written while the row was browsed";
    EXPECT_EQ(people.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("Zq"));
    EXPECT_EQ(rich->Finished, 1);

    // the focused box holds a change: posted first, unless its edit goes on
    posted.clear();
    for (QLineEdit* line : {focused, untouched})
        line->insert(QStringLiteral("Yw"));
    // With false the box that has the focus is left alone, as its edit is still going on; the
    // other changed box is posted.
    TUIUtils::PostEditValues(&window, false);
    EXPECT_TRUE(posted.value(focused).isEmpty());
    EXPECT_EQ(posted.value(untouched), QStringList{QStringLiteral("Yw")});
    // Declares the text written without posting it, so the next run skips this box.
    TUIUtils::MarkEditWritten(untouched);
    EXPECT_FALSE(TUIUtils::EditPending(untouched));
    // Without the second argument the focused box is included, and the "Yw" held back before is
    // now posted, once.
    TUIUtils::PostEditValues(&window);
    EXPECT_EQ(posted.value(focused), QStringList{QStringLiteral("Yw")});
}

namespace {

// Is given the very variable that is to hold it, and compares that with its own address while
// still being built. This shows whether the variable was set before the constructor ran.
struct TFailingForm {
    explicit TFailingForm(TFailingForm*& AReference, bool AFail)
    {
        SeenDuringConstruction = AReference == this;
        if (AFail)
            throw Exception(QStringLiteral("cannot build"));
    }
    bool SeenDuringConstruction = false;
};

} // namespace

TEST(UIUtils, CreateFormPublishesTheFormDuringConstructionAndClearsItOnFailure)
{
    TFailingForm* form = nullptr;
    // The variable is passed twice: first as the one to fill, then as the argument for the form's
    // constructor.
    TUIUtils::CreateForm(form, form, false);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->SeenDuringConstruction);
    delete form;
    form = nullptr;
    // The constructor throws after the variable was set, so it must be put back to null, or it
    // would point to an object that never came to be.
    EXPECT_THROW(TUIUtils::CreateForm(form, form, true), Exception);
    EXPECT_EQ(form, nullptr);
}

TEST(TreeViewUtils, FindsAndSelectsNodesByRecordID)
{
    QTreeWidget tree;
    // With nothing selected the answer is the smallest int32, which leaves IDs such as 0 and -1
    // free for real nodes.
    EXPECT_EQ(TTreeViewUtils::GetSelectedID(&tree), std::numeric_limits<int32_t>::min());
    auto* work = new QTreeWidgetItem(&tree, {QStringLiteral("Work")});
    TTreeViewUtils::SetID(work, 1);
    auto* home = new QTreeWidgetItem(&tree, {QStringLiteral("Home")});
    TTreeViewUtils::SetID(home, 2);
    auto* projects = new QTreeWidgetItem(work, {QStringLiteral("Projects")});
    TTreeViewUtils::SetID(projects, 3);
    // Differs from the earlier "Home" only in case, to tell the two ways of comparing apart.
    auto* copy = new QTreeWidgetItem(&tree, {QStringLiteral("home")});
    TTreeViewUtils::SetID(copy, 4);

    // The search by ID goes down into the levels: node 3 is a child of "Work".
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, 3), projects);
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, 99), nullptr);
    // With case ignored both "Home" and "home" fit, and the first in the tree wins. Matching case
    // leaves only the copy, and excluding ID 2 passes over the first and finds the copy as well.
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, nullptr, QStringLiteral("HOME"), false, -1), home);
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, nullptr, QStringLiteral("home"), true, -1), copy);
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, nullptr, QStringLiteral("Home"), false, 2), copy); // excluded ID
    // A null parent means the top level only, so the child "Projects" is not found until "Work" is
    // given as the parent.
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, nullptr, QStringLiteral("Projects"), false, -1), nullptr);
    EXPECT_EQ(TTreeViewUtils::FindNode(&tree, work, QStringLiteral("projects"), false, -1), projects);

    TTreeViewUtils::SelectNode(&tree, 3);
    EXPECT_EQ(TTreeViewUtils::GetSelectedID(&tree), 3);
    EXPECT_TRUE(TTreeViewUtils::HasChildNode(&tree));
    TTreeViewUtils::AutoDetermineIfShowRoot(&tree);
    EXPECT_TRUE(tree.rootIsDecorated());
    // Deleting the item takes it out of the tree, which leaves only top-level nodes; the expanders
    // have nothing to open and are switched off.
    delete projects;
    TTreeViewUtils::AutoDetermineIfShowRoot(&tree);
    EXPECT_FALSE(tree.rootIsDecorated());
}

TEST(FontUtils, WritesAndReadsQtFontsWithTheirColour)
{
    TqvFont font;
    font.Font = QFont(QStringLiteral("Segoe UI"), 8);
    font.Color = clWindowText;
    // The parts are the quoted name, the size, the styles in brackets, empty here, and the colour
    // by name.
    EXPECT_EQ(TFontUtils::FontToString(font, true), QStringLiteral("\"Segoe UI\", 8, [], [clWindowText]"));
    TqvFont back;
    // Starts out different in name, size, weight and colour, so each value read back must have
    // come from the string; the empty style list has to clear the bold.
    back.Font = QFont(QStringLiteral("Other"), 20);
    back.Font.setBold(true);
    back.Color = clRed;
    TFontUtils::StringToFont(TFontUtils::FontToString(font, true), back, true);
    EXPECT_EQ(back.Font.family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(back.Font.pointSize(), 8);
    EXPECT_FALSE(back.Font.bold());
    EXPECT_EQ(back.Color, clWindowText);

    TFontUtils::StringToFont(QStringLiteral("\"Tahoma\", 9, [Bold|Italic], [$00123456]"), back, true);
    EXPECT_TRUE(back.Font.bold() && back.Font.italic());
    EXPECT_EQ(back.Color, 0x123456);
    // "huge" is no number, so the reading ends there: the size stays 9 from the line before and
    // Underline is not applied.
    TFontUtils::StringToFont(QStringLiteral("\"Arial\", huge, [Underline]"), back, false); // only the name is read
    EXPECT_EQ(back.Font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(back.Font.pointSize(), 9);
    EXPECT_FALSE(back.Font.underline());
    EXPECT_EQ(TFontUtils::GetFontDescription(QFont(QStringLiteral("Tahoma"), 9)), QStringLiteral("Tahoma, 9"));
    // A font name may itself contain "%1". It must come out as it is and not be filled with the
    // size, as would happen if the two were put into a pattern one after the other.
    EXPECT_EQ(TFontUtils::GetFontDescription(QFont(QStringLiteral("Odd %1 Font"), 9)),
              QStringLiteral("Odd %1 Font, 9"));
    TFontUtils::AssignDefaultEnglishFontTo(back);
    EXPECT_EQ(back.Font.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(back.Font.pointSize(), 8);
    EXPECT_EQ(back.Color, clWindowText);
}

TEST(GraphicsUtils, PaintsTheGradientBandsAndConvertsColours)
{
    QImage image(40, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Four bands over 100 rows are 25 rows each, and the colour grows by a quarter of (200,
        // 100, 40), that is (50, 25, 10), per band. Row 10 is in band 0 and black, row 30 in band
        // 1, and row 99 in band 3 with three steps, (150, 75, 30).
        TGraphicsUtils::DrawGradient(painter, RGB(0, 0, 0), RGB(200, 100, 40), 4, QRect(0, 0, 40, 100),
                                     TqvGradientDirection::gdFromTopToBottom);
    }
    EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(20, 30)), QColor(50, 25, 10));
    EXPECT_EQ(QColor(image.pixel(20, 99)), QColor(150, 75, 30)); // one step short of the to colour

    EXPECT_EQ(TGraphicsUtils::ColorToQColor(clRed), QColor(255, 0, 0));
    // clWindow is the background of text boxes and lists here, so it answers to the palette's Base
    // colour and not to its Window colour.
    EXPECT_EQ(TGraphicsUtils::ColorToQColor(clWindow), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(TGraphicsUtils::ColorToQColor(clNone).alpha(), 0);
    // Red is kept in the lowest byte, so red 0x12, green 0x34 and blue 0x56 read as 0x563412.
    EXPECT_EQ(TGraphicsUtils::QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

// The gradient gives the pixels of its bands filled one after the other,
// also past the rectangle where the last band reaches beyond it, and under a
// scaling painter or partial opacity; drawn again (from the kept picture),
// and after gradients that differ from it only in colours or place.
TEST(GraphicsUtils, GradientGivesThePixelsOfItsBandsFilledOneByOne)
{
    struct TCase {
        QRect Rect;
        int Steps;
        TqvGradientDirection Direction;
        qreal Scale;
        qreal Opacity;
    };
    // Several neighbours differ in one thing only, such as left 7 or 8, 64 or 63 steps, or the
    // direction. A picture kept from one case and wrongly used for the next would then give
    // different pixels.
    const TCase cases[] = {
        {QRect(0, 0, 120, 60), 64, TqvGradientDirection::gdFromTopToBottom, 1, 1},
        {QRect(7, 5, 33, 91), 64, TqvGradientDirection::gdFromTopToBottom, 1, 1},
        {QRect(8, 5, 33, 91), 64, TqvGradientDirection::gdFromTopToBottom, 1, 1},
        {QRect(7, 5, 33, 91), 63, TqvGradientDirection::gdFromTopToBottom, 1, 1},
        {QRect(7, 5, 33, 91), 64, TqvGradientDirection::gdFromLeftToRight, 1, 1},
        {QRect(3, 9, 90, 20), 7, TqvGradientDirection::gdFromLeftToRight, 1, 1},
        {QRect(0, 0, 1, 1), 64, TqvGradientDirection::gdFromTopToBottom, 1, 1},
        {QRect(0, 3, 1000, 280), 64, TqvGradientDirection::gdFromTopToBottom, 1, 1}, // past a whole picture's size
        {QRect(1, 0, 990, 290), 10, TqvGradientDirection::gdFromLeftToRight, 1, 1},
        {QRect(2, 2, 50, 40), 16, TqvGradientDirection::gdFromTopToBottom, 1.5, 1},
        {QRect(2, 2, 50, 40), 16, TqvGradientDirection::gdFromTopToBottom, 1, 0.5},
    };
    // The second pair is the first turned round, so a kept picture must be told apart by which
    // colour is the first and not just by the two colours.
    const std::pair<TColor, TColor> colours[] = {{RGB(255, 255, 160), RGB(255, 255, 255)},
                                                 {RGB(255, 255, 255), RGB(255, 255, 160)},
                                                 {RGB(0, 90, 200), RGB(255, 255, 160)}};
    for (const auto& [from, to] : colours) {
        for (const TCase& test : cases) {
            SCOPED_TRACE(QStringLiteral("%1x%2+%3+%4 steps %5 scale %6 opacity %7")
                             .arg(test.Rect.width())
                             .arg(test.Rect.height())
                             .arg(test.Rect.left())
                             .arg(test.Rect.top())
                             .arg(test.Steps)
                             .arg(test.Scale)
                             .arg(test.Opacity)
                             .toStdString() +
                         " from " + std::to_string(from) + " to " + std::to_string(to));
            const auto paint = [&](bool AReference) {
                // Larger than the cases need and filled with a colour of its own, so the
                // comparison covers the pixels around the gradient too and shows paint that went
                // too far.
                QImage image(1100, 300, QImage::Format_RGB32);
                image.fill(QColor(10, 20, 30));
                QPainter painter(&image);
                painter.scale(test.Scale, test.Scale);
                painter.setOpacity(test.Opacity);
                if (AReference) {
                    // The reference takes its bands from TqvGradientBands::Compute, so this test
                    // compares the painting of the bands and not the choice of their limits and
                    // colours, for which the test above has fixed numbers.
                    for (const TqvGradientBand& band :
                         TqvGradientBands::Compute(from, to, test.Steps, test.Rect, test.Direction))
                        painter.fillRect(band.Rect, TGraphicsUtils::ColorToQColor(band.Color));
                } else {
                    TGraphicsUtils::DrawGradient(painter, from, to, test.Steps, test.Rect, test.Direction);
                }
                return image;
            };
            const QImage reference = paint(true);
            // Painted twice on fresh images, so both the first drawing and the repeated one are
            // held to the same reference.
            EXPECT_EQ(paint(false), reference);
            EXPECT_EQ(paint(false), reference);
        }
    }
}

