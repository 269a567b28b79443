// Every change the user makes to a box of an editor reaches the record,
// whichever box has the focus: text typed, dropped from another window,
// pasted from the box's menu or with the middle button, undone or redone.
// The table walks every box of every kind's editor, page by page, and every
// way text reaches it, each saved with Alt+S, with Save and Close and by
// closing the window (which asks first); the window opened again shows what
// the box showed when it was saved.

#include "DateTimeCore.h"
#include "EditInfoBaseFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "EventTaskBase.h"
#include "FormatDateTime.h"
#include "KeyboardWalk.h"
#include "UserInput.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDateEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// How text reaches the box, and how the record is saved; their names in
// the same order.
enum class TWay { Typed, Dropped, PastedFromMenu, PastedWithMiddleButton, Undone, Redone };
enum class TSaving { AltS, SaveAndClose, ClosingTheWindow };
const char* const WayNames[] = {"Typed", "Dropped", "PastedFromMenu", "PastedWithMiddleButton", "Undone", "Redone"};
const char* const SavingNames[] = {"Alt+S", "Save and Close", "closing the window"};

const char* Name(TWay AWay)
{
    return WayNames[static_cast<int>(AWay)];
}

const char* Name(TSaving ASaving)
{
    return SavingNames[static_cast<int>(ASaving)];
}

void PrintTo(TWay AWay, std::ostream* AStream)
{
    *AStream << Name(AWay);
}

// A text box of the window the user types into: a line (of its own, of a
// list or of a date box), a memo or a rich text; not the rich text's tool
// bars (they format the text, they hold no field).
bool IsTextBox(QWidget* AWidget, QWidget* AWindow)
{
    if (!KeyboardWalk::InUse(AWidget, AWindow))
        return false;
    for (QWidget* w = AWidget->parentWidget(); w && w != AWindow; w = w->parentWidget())
        if (qobject_cast<QToolBar*>(w) || (qobject_cast<TqvDBRichViewEdit*>(w) && !qobject_cast<TDBRichViewEditDx*>(AWidget)))
            return false;
    if (auto* line = qobject_cast<QLineEdit*>(AWidget))
        return !line->isReadOnly();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AWidget))
        return !memo->isReadOnly();
    if (auto* text = qobject_cast<TDBRichViewEditDx*>(AWidget))
        return !text->isReadOnly();
    return false;
}

QString TextOf(QWidget* ABox)
{
    if (auto* line = qobject_cast<QLineEdit*>(ABox))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(ABox))
        return memo->toPlainText();
    if (auto* text = qobject_cast<QTextEdit*>(ABox))
        return text->toPlainText();
    return QString();
}

// Where a box takes mouse input: a text editor's viewport.
QWidget* MouseTarget(QWidget* ABox)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(ABox))
        return area->viewport();
    return ABox;
}

// Makes the pages that hold the box the current ones.
void ShowPageOf(QWidget* ABox)
{
    for (QWidget* w = ABox; w && !w->isWindow(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* pages = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages->setCurrentWidget(w);
    QCoreApplication::processEvents();
}

// The box at the path in the window, its page shown; nullptr when there is
// none. (A rich text is made when its page is first shown.)
QWidget* FindBox(QWidget* AWindow, const QString& APath)
{
    auto find = [&]() -> QWidget* {
        // (a list's line has its list's path)
        for (QWidget* w : AWindow->findChildren<QWidget*>())
            if (w->window() == AWindow && KeyboardWalk::PathOf(w) == APath &&
                (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<TDBRichViewEditDx*>(w)))
                return w;
        return nullptr;
    };
    QWidget* box = find();
    if (!box)
        KeyboardWalk::ForEachPage(AWindow, [&] {
            if (!box)
                box = find();
        });
    if (box)
        ShowPageOf(box);
    return box;
}

// The paths of the text boxes of every page of the window.
QStringList TextBoxPaths(QWidget* AWindow)
{
    QStringList paths;
    KeyboardWalk::ForEachPage(AWindow, [&] {
        for (QWidget* w : AWindow->findChildren<QWidget*>())
            if (IsTextBox(w, AWindow) && !paths.contains(KeyboardWalk::PathOf(w)))
                paths << KeyboardWalk::PathOf(w);
    });
    return paths;
}

// What the way puts into a box so that the box takes it as a new value: a
// date or a time replaces the text (the box is emptied first, as the user
// selects it), a number gets a leading 1, any other text "Zq" at its end.
struct TChange {
    bool Replace = false;
    bool AtStart = false;
    QString Text;
};

TChange ChangeFor(QWidget* ABox)
{
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d\\d$"));
    static const QRegularExpression number(QStringLiteral("^\\d"));
    const QString shown = TextOf(ABox);
    if (auto* date = qobject_cast<TqvCxDateEdit*>(ABox->parentWidget())) {
        const TDateTime value = date->DateValue() == qvNullDate ? std::floor(Now()) : date->DateValue();
        return {true, false, FormatDateTime(date->DisplayFormat(), value + 1)};
    }
    if (time.match(shown).hasMatch()) {
        const int minutes = (shown.section(QLatin1Char(':'), 0, 0).toInt() * 60 + shown.section(QLatin1Char(':'), 1).toInt() + 1) % (24 * 60);
        return {true, false, QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'))};
    }
    if (qobject_cast<QLineEdit*>(ABox) && number.match(shown).hasMatch())
        return {false, true, QStringLiteral("1")};
    return {false, false, QStringLiteral("Zq")};
}

// The point of the box where the change goes in: its start or its end.
QPoint PointOf(QWidget* ABox, bool AAtStart)
{
    QWidget* target = MouseTarget(ABox);
    if (AAtStart)
        return QPoint(2, target->height() / 2);
    if (qobject_cast<QLineEdit*>(ABox))
        return QPoint(target->width() - 3, target->height() / 2);
    return QPoint(target->width() - 3, target->height() - 3);
}

// The box's cursor at the start or the end, as a click there puts it.
void PlaceCursor(QWidget* ABox, bool AAtStart)
{
    if (auto* line = qobject_cast<QLineEdit*>(ABox)) {
        line->setCursorPosition(AAtStart ? 0 : static_cast<int>(line->text().size()));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(ABox)) {
        memo->moveCursor(AAtStart ? QTextCursor::Start : QTextCursor::End);
    } else if (auto* text = qobject_cast<QTextEdit*>(ABox)) {
        text->moveCursor(AAtStart ? QTextCursor::Start : QTextCursor::End);
    }
}

// The box emptied as the program empties it (not as a change of the user's).
void Empty(QWidget* ABox)
{
    if (auto* line = qobject_cast<QLineEdit*>(ABox))
        line->setText(QString());
}

// The user types the change into the box: a click into it, the text
// selected or the cursor moved to its place, the keys.
void TypeChange(QWidget* ABox, const TChange& AChange)
{
    QWidget* target = MouseTarget(ABox);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, PointOf(ABox, AChange.AtStart));
    if (AChange.Replace)
        QTest::keyClick(ABox, Qt::Key_A, Qt::ControlModifier);
    else if (qobject_cast<QLineEdit*>(ABox))
        QTest::keyClick(ABox, AChange.AtStart ? Qt::Key_Home : Qt::Key_End);
    else
        QTest::keyClick(ABox, AChange.AtStart ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(ABox, AChange.Text);
    QCoreApplication::processEvents();
}

// The box's own context menu, opened as its right button opens it but
// without the press that would give it the focus, and its command chosen
// (by its name, or by its caption: Qt's own menu of a line names none);
// false when the menu has no such command or it is disabled.
bool ChooseFromMenu(QWidget* ABox, const QString& ACaption, const QString& AName)
{
    QWidget* target = MouseTarget(ABox);
    const QPoint at(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == AName ||
            action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == ACaption)
            chosen = action;
    const bool done = chosen && chosen->isEnabled();
    if (done)
        chosen->trigger();
    menu->close();
    QCoreApplication::processEvents();
    return done;
}

// Text pasted with the middle button: the X11 selection where the platform
// has one (the click pastes it where it falls), else what the click does
// with it, the text put in at the point.
void PasteWithMiddleButton(QWidget* ABox, const QPoint& AAt, const QString& AText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        clipboard->setText(AText, QClipboard::Selection);
        QTest::mouseClick(MouseTarget(ABox), Qt::MiddleButton, Qt::NoModifier, AAt);
    } else if (auto* line = qobject_cast<QLineEdit*>(ABox)) {
        line->setCursorPosition(line->cursorPositionAt(AAt));
        line->insert(AText);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(ABox)) {
        memo->setTextCursor(memo->cursorForPosition(AAt));
        memo->insertPlainText(AText);
    } else if (auto* text = qobject_cast<QTextEdit*>(ABox)) {
        text->setTextCursor(text->cursorForPosition(AAt));
        text->insertPlainText(AText);
    }
    QCoreApplication::processEvents();
}

// The cursor in another box of the window, as the user left it there: the
// box the way reaches does not have the focus.
bool FocusElsewhere(QWidget* AWindow, QWidget* ABox)
{
    for (QWidget* w : AWindow->findChildren<QWidget*>())
        if (w != ABox && !w->isAncestorOf(ABox) && !ABox->isAncestorOf(w) && IsTextBox(w, AWindow) &&
            w->focusPolicy() != Qt::NoFocus) {
            QTest::mouseClick(MouseTarget(w), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            QCoreApplication::processEvents();
            return w->hasFocus();
        }
    for (QWidget* w : AWindow->findChildren<QWidget*>())
        if (w != ABox && !ABox->isAncestorOf(w) && KeyboardWalk::InUse(w, AWindow) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            return w->hasFocus();
        }
    return false;
}

// Every kind's editor, and the event's and the task's with the record
// repeating (their recurrence page shows its boxes).
struct TEditorCase {
    TKindCase Kind;
    bool Series = false;
};

void PrintTo(const TEditorCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Kind.Name << (ACase.Series ? "Series" : "");
}

std::vector<TEditorCase> EditorCases()
{
    std::vector<TEditorCase> cases;
    for (const TKindCase& kind : KindCases)
        cases.push_back({kind, false});
    for (const TKindCase& kind : KindCases)
        if (std::string_view(kind.Name) == "Event" || std::string_view(kind.Name) == "Task")
            cases.push_back({kind, true});
    return cases;
}

class BoxChangesSavedTest : public TEditorsFileTest,
                            public ::testing::WithParamInterface<std::tuple<TEditorCase, TWay>> {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        FClipboard = QGuiApplication::clipboard()->text();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->setText(FClipboard);
        TEditorsFileTest::TearDown();
    }
    // A stored record of the case's kind, repeating every day from today
    // for a series.
    static int32_t NewCaseRecord(const TEditorCase& ACase)
    {
        const TInfoClass kind = ACase.Kind.Class();
        const int32_t id = NewRecord(kind, QStringLiteral("Entered whole"));
        if (ACase.Series) {
            TDomainObjectPtr<> object = kind->DomainClass()->Create(id, false);
            auto* record = dynamic_cast<TEventTaskBase*>(object.get());
            EXPECT_NE(record, nullptr);
            if (!record)
                return id;
            record->EnsureEditMode();
            record->SetRecurrenceStartDate(std::floor(Now()));
            record->SetRecurrenceFrequency(1);
            record->SetRecurrencePattern(TRecurrencePattern::rpDaily);
            record->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
            record->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            record->Save();
        }
        return id;
    }
    static TEditInfoBaseForm* Open(TInfoClass AKind, int32_t AID)
    {
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AKind, AID));
        if (form)
            ShowActive(form);
        return form;
    }

    // The way puts the change into the box while the cursor stands in
    // another box; the text the box shows then.
    QString Apply(TWay AWay, TEditInfoBaseForm* AForm, QWidget* ABox, const TChange& AChange, QStringList& AFaults)
    {
        const QString path = KeyboardWalk::PathOf(ABox);
        // undo and redo need a change of the user's to take back: typed,
        // and for redo taken back at once, then the box left (an empty rich
        // text gets a first text, so that the undo leaves some: how an
        // emptied document is stored is not what this table is about)
        if (AWay == TWay::Undone || AWay == TWay::Redone) {
            if (AWay == TWay::Undone && qobject_cast<TDBRichViewEditDx*>(ABox) && TextOf(ABox).isEmpty()) {
                TypeChange(ABox, {false, false, QStringLiteral("Xy")});
                FocusElsewhere(AForm, ABox);
            }
            TypeChange(ABox, AChange);
            if (AWay == TWay::Redone) {
                QTest::keyClick(ABox, Qt::Key_Z, Qt::ControlModifier);
                QCoreApplication::processEvents();
            }
        }
        if (!FocusElsewhere(AForm, ABox))
            AFaults << QStringLiteral("%1: the cursor cannot be put into another box").arg(path);
        const QString before = TextOf(ABox);
        switch (AWay) {
        case TWay::Typed:
            TypeChange(ABox, AChange);
            break;
        case TWay::Dropped:
            if (AChange.Replace)
                Empty(ABox);
            if (!DropText(MouseTarget(ABox), PointOf(ABox, AChange.AtStart), AChange.Text))
                AFaults << QStringLiteral("%1: the box takes no drop").arg(path);
            break;
        case TWay::PastedFromMenu:
            QGuiApplication::clipboard()->setText(AChange.Text);
            PlaceCursor(ABox, AChange.AtStart);
            // (the paste replaces the text selected, as the user selects it)
            if (auto* line = qobject_cast<QLineEdit*>(ABox); line && AChange.Replace)
                line->selectAll();
            if (!ChooseFromMenu(ABox, QStringLiteral("Paste"), QStringLiteral("actEditPaste")))
                AFaults << QStringLiteral("%1: its menu offers no Paste").arg(path);
            break;
        case TWay::PastedWithMiddleButton:
            if (AChange.Replace)
                Empty(ABox);
            PasteWithMiddleButton(ABox, PointOf(ABox, AChange.AtStart), AChange.Text);
            break;
        case TWay::Undone:
            if (!ChooseFromMenu(ABox, QStringLiteral("Undo"), QStringLiteral("actEditUndo")))
                AFaults << QStringLiteral("%1: its menu offers no Undo").arg(path);
            break;
        case TWay::Redone:
            if (!ChooseFromMenu(ABox, QStringLiteral("Redo"), QStringLiteral("actEditRedo")))
                AFaults << QStringLiteral("%1: its menu offers no Redo").arg(path);
            break;
        }
        const QString after = TextOf(ABox);
        if (after == before)
            AFaults << QStringLiteral("%1: %2 changed nothing (\"%3\")").arg(path, QLatin1String(Name(AWay)), after);
        return after;
    }

    // Saves as asked; true when the window saved and closed. Closing the
    // window with a change must ask whether to save (answered Yes); a box
    // taken back to what the window opened with may leave nothing to ask.
    // The others ask nothing.
    bool Save(TSaving ASaving, TEditInfoBaseForm* AForm, const QString& ACase, bool AChanged, QStringList& AFaults)
    {
        QPointer<TEditInfoBaseForm> form(AForm);
        Messages.clear();
        MessageAnswer = mrYes;
        switch (ASaving) {
        case TSaving::AltS: {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : AForm;
            QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
            break;
        }
        case TSaving::SaveAndClose: {
            QToolButton* button = nullptr;
            for (QToolButton* each : AForm->tbMain()->findChildren<QToolButton*>())
                if (each->defaultAction() == AForm->actFileSaveAndClose)
                    button = each;
            if (!button) {
                AFaults << QStringLiteral("%1: no Save and Close button").arg(ACase);
                return false;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case TSaving::ClosingTheWindow:
            AForm->close();
            break;
        }
        const bool closed = EventsUntil([&form] { return !form || !form->isVisible(); });
        const int questions = ASaving == TSaving::ClosingTheWindow ? 1 : 0;
        if (Messages.size() != questions && (AChanged || Messages.size() > questions))
            AFaults << QStringLiteral("%1: asked %2").arg(ACase, Messages.isEmpty() ? QStringLiteral("nothing")
                                                                                    : Messages.join(QStringLiteral(" / ")));
        Messages.clear();
        return closed;
    }

    QString FClipboard;
};

} // namespace

// Every box of the kind's editor, each way text reaches it, each saving: a
// record of its own, its editor shown, the change put into the box while
// the cursor is in another box, saved; the editor opened again shows the
// box's text as it was saved.
TEST_P(BoxChangesSavedTest, EveryBoxKeepsTheChangeWhateverHasTheFocus)
{
    const TEditorCase editor = std::get<0>(GetParam());
    const TInfoClass kind = editor.Kind.Class();
    const TWay way = std::get<1>(GetParam());
    QStringList paths;
    {
        const int32_t id = NewCaseRecord(editor);
        TEditInfoBaseForm* form = Open(kind, id);
        ASSERT_NE(form, nullptr);
        paths = TextBoxPaths(form);
        form->close();
        ASSERT_TRUE(EventsUntil([form] { return !form->isVisible(); }));
    }
    ASSERT_FALSE(paths.isEmpty());
    QStringList faults;
    for (const QString& path : paths)
        for (TSaving saving : {TSaving::AltS, TSaving::SaveAndClose, TSaving::ClosingTheWindow}) {
            const QString name = QStringLiteral("%1 %2, %3").arg(path, QLatin1String(Name(way)), QLatin1String(Name(saving)));
            const int32_t id = NewCaseRecord(editor);
            TEditInfoBaseForm* form = Open(kind, id);
            ASSERT_NE(form, nullptr);
            QWidget* box = FindBox(form, path);
            if (!box) {
                faults << QStringLiteral("%1: no such box").arg(name);
                continue;
            }
            // a masked password keeps no step to redo (Qt's rule: its undo
            // only takes back what was typed)
            if (auto* line = qobject_cast<QLineEdit*>(box); way == TWay::Redone && line && line->echoMode() != QLineEdit::Normal) {
                form->close();
                ASSERT_TRUE(EventsUntil([form] { return !form->isVisible(); }));
                continue;
            }
            const QString opened = TextOf(box);
            const QString saved = Apply(way, form, box, ChangeFor(box), faults);
            if (!Save(saving, form, name, saved != opened, faults)) {
                faults << QStringLiteral("%1: the window stays open").arg(name);
                CloseEditors();
                continue;
            }
            TEditInfoBaseForm* again = Open(kind, id);
            ASSERT_NE(again, nullptr);
            QWidget* shown = FindBox(again, path);
            const QString reopened = shown ? TextOf(shown) : QStringLiteral("<no box>");
            if (reopened != saved)
                faults << QStringLiteral("%1: saved as \"%2\", opens as \"%3\"").arg(name, saved, reopened);
            Messages.clear();
            MessageAnswer = mrNo;
            again->close();
            EventsUntil([again] { return !again->isVisible(); });
            if (!Messages.isEmpty())
                faults << QStringLiteral("%1: the window opened again asks on closing: %2").arg(name, Messages.join(QLatin1Char(' ')));
        }
    EXPECT_EQ(faults, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndWays, BoxChangesSavedTest,
    ::testing::Combine(::testing::ValuesIn(EditorCases()),
                       ::testing::Values(TWay::Typed, TWay::Dropped, TWay::PastedFromMenu, TWay::PastedWithMiddleButton,
                                         TWay::Undone, TWay::Redone)),
    [](const ::testing::TestParamInfo<std::tuple<TEditorCase, TWay>>& AInfo) {
        const TEditorCase& editor = std::get<0>(AInfo.param);
        return std::string(editor.Kind.Name) + (editor.Series ? "Series" : "") + "_" + Name(std::get<1>(AInfo.param));
    });

namespace {

class BoxChangesSavedElsewhereTest : public TEditorsFileTest {};

} // namespace

// A box holding a change of the user's (text dropped onto it while the
// cursor is in another box) counts as changed when the same record is saved
// elsewhere meanwhile: the box keeps the user's text, and Alt+S saves it.
TEST_F(BoxChangesSavedElsewhereTest, ADroppedTextStaysWhenTheRecordIsSavedElsewhere)
{
    struct TCase {
        const char* Name;
        TInfoClass (*Kind)();
        const char* Box;
        const char* Field;
    };
    const TCase cases[] = {
        {"a note's title", [] { return TNote::InfoClass(); }, "edtTitle", "C_Title"},
        {"a task's subject", [] { return TTask::InfoClass(); }, "edtContent", "C_Subject"},
        {"a contact's company", [] { return TContact::InfoClass(); }, "edtCompany", "C_Company"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TInfoClass kind = c.Kind();
        const int32_t id = NewRecord(kind, QStringLiteral("Entered whole"));
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, id));
        ASSERT_NE(form, nullptr);
        ShowActive(form);
        QLineEdit* box = nullptr;
        for (QLineEdit* line : form->findChildren<QLineEdit*>())
            if (KeyboardWalk::PathOf(line).endsWith(QLatin1String(c.Box)))
                box = line;
        ASSERT_NE(box, nullptr);
        ShowPageOf(box);
        ASSERT_TRUE(FocusElsewhere(form, box));
        const QString field = QString::fromLatin1(c.Field);
        const QString dropped = box->text() + QStringLiteral("Zq");
        ASSERT_TRUE(DropText(box, PointOf(box, false), QStringLiteral("Zq")));
        ASSERT_EQ(box->text(), dropped);
        {
            // the same record saved elsewhere, its box's field changed there
            TDomainObjectPtr<> other = kind->DomainClass()->Create(id, false);
            other->EnsureEditMode();
            other->FieldByName(field).SetAsString(QStringLiteral("Renamed elsewhere"));
            other->Save();
        }
        EXPECT_EQ(box->text(), dropped);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(EventsUntil([form] { return !form->isVisible(); }));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                             .arg(field, kind->DomainClass()->GetActualTableName())
                             .arg(id))
                      .toString(),
                  dropped);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}
