// The keyboard in every record editor, shown and focused as the user works in
// it: Alt+S, Save and Close as the File menu shows it, saves and closes, and
// no label, button, group or page of the editor takes that key for itself;
// every box that takes a typed value keeps what was typed, whatever its
// list holds.

#include "EditInfoBaseFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "InfoTypes.h"
#include "KeyboardWalk.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The controls of the window whose mnemonic is AKey, as "class name text":
// labels with a buddy, buttons, group boxes, the tabs of page controls and
// the menu bar's menus, shown or not.
QStringList MnemonicTakers(QWidget* AWindow, const QKeySequence& AKey)
{
    QStringList takers;
    auto take = [&](const QString& AText, const QObject* AOwner) {
        if (QKeySequence::mnemonic(AText) == AKey)
            takers << QStringLiteral("%1 %2 \"%3\"")
                          .arg(QLatin1String(AOwner->metaObject()->className()), AOwner->objectName(), AText);
    };
    for (QWidget* widget : AWindow->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                take(label->text(), label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            take(button->text(), button);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            take(group->title(), group);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i), tabs);
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* menu : bar->actions())
                take(menu->text(), menu);
        }
    }
    return takers;
}

// Every page of the editor's page controls shown once, the recurrence and
// reminder switches on, so that the controls made on first need exist and
// their boxes take input; ADo runs on each page shown.
void WalkPages(TEditInfoBaseForm* AForm, const std::function<void()>& ADo)
{
    auto switchesOn = [AForm] {
        for (const char* name : {"cbRecurrenceFlag", "cbRemindFlag"})
            for (auto* box : AForm->findChildren<QCheckBox*>(QLatin1String(name)))
                if (box->isVisible() && box->isEnabled() && !box->isChecked()) {
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
                    QCoreApplication::processEvents();
                }
    };
    KeyboardWalk::ForEachPage(AForm, [&] {
        switchesOn();
        ADo();
    });
}

class EditorKeyboardTestBase : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        // a changed new record is dropped when its window goes
        MessageAnswer = mrNo;
    }
    static TEditInfoBaseForm* New(TInfoClass AKind)
    {
        return TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind->InfoTypeID())));
    }
};

class EditorKeyboardTest : public EditorKeyboardTestBase, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(EditorKeyboardTest, AltSSavesAndClosesAndNoControlOfTheEditorTakesIt)
{
    const TInfoClass kind = GetParam().Class();
    const QKeySequence altS(Qt::ALT | Qt::Key_S);
    const int32_t id = NewRecord(kind, QStringLiteral("Before the key"));
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, id));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->actFileSaveAndClose->shortcut(), altS);
    ShowActive(form);
    form->InfoObject()->EnsureEditMode();
    form->InfoObject()->FieldByName(kind->GetNameFieldName()).SetAsString(QStringLiteral("Saved by the key"));
    QWidget* focus = form->GetFirstFocusControl() ? form->GetFirstFocusControl() : form;
    focus->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(EventsUntil([form] { return !form->isVisible(); })) << "Alt+S closed the window";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                         .arg(kind->GetNameFieldName(), kind->DomainClass()->GetTableName())
                         .arg(id))
                  .toString(),
              QStringLiteral("Saved by the key"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

    // a new record's window, every page shown
    TEditInfoBaseForm* fresh = New(kind);
    ASSERT_NE(fresh, nullptr);
    ShowActive(fresh);
    WalkPages(fresh, [] {});
    EXPECT_EQ(MnemonicTakers(fresh, altS), QStringList());
}

TEST_P(EditorKeyboardTest, EveryBoxTypedIntoKeepsWhatIsTyped)
{
    TEditInfoBaseForm* form = New(GetParam().Class());
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    QStringList typedInto;
    WalkPages(form, [&] {
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            if (!box->isEditable() || !box->isVisible() || !box->isEnabled() || box->lineEdit()->isReadOnly())
                continue;
            // (the rich text's font box chooses among the installed fonts:
            // it takes no value of its own)
            if (qobject_cast<QFontComboBox*>(box))
                continue;
            // the first letter of an entry of the list that is no entry itself
            QString typed;
            QStringList entries;
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
            for (const QString& entry : entries)
                if (entry.size() > 1 && !entries.contains(entry.left(1))) {
                    typed = entry.left(1);
                    break;
                }
            if (typed.isEmpty())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            TypeInto(box->lineEdit(), typed);
            EXPECT_EQ(box->lineEdit()->text(), typed);
            typedInto << box->objectName();
        }
    });
    const QString name = QString::fromLatin1(GetParam().Name);
    if (name == QLatin1String("Task") || name == QLatin1String("Event") || name == QLatin1String("Contact")) {
        EXPECT_FALSE(typedInto.isEmpty()) << "the kind's editor has boxes with lists";
    }
}

// Every box with a list on every page of a new record, typed into with a
// value its list does not hold and left with Tab, as the user does, then
// Alt+S: each box keeps what was typed, and the record opened again shows in
// each box what the window showed when it was saved (a box that follows
// another, as the end time follows the start, may have changed since it was
// typed into).
TEST_P(EditorKeyboardTest, EveryBoxTypedIntoStoresWhatIsTyped)
{
    const TInfoClass kind = GetParam().Class();
    TEditInfoBaseForm* form = New(kind);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    form->InfoObject()->EnsureEditMode();
    form->InfoObject()->FieldByName(kind->GetNameFieldName()).SetAsString(QStringLiteral("Typed values"));
    QStringList faults;
    QMap<QString, QPointer<QComboBox>> typedInto;
    WalkPages(form, [&] {
        KeyboardWalk::TypeValuesNotListed(form, typedInto, faults);
    });
    // what the window shows as it is saved, every page shown again
    QMap<QString, QString> shown;
    WalkPages(form, [&] {
        for (auto it = typedInto.cbegin(); it != typedInto.cend(); ++it)
            if (it.value() && it.value()->isVisible())
                shown.insert(it.key(), it.value()->currentText());
    });
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : form;
    QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(EventsUntil([form] { return !form->isVisible(); })) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    const int32_t id =
        Scalar(QStringLiteral("SELECT MAX(C_ID) FROM %1").arg(kind->DomainClass()->GetTableName())).toInt();
    TEditInfoBaseForm* again = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, id));
    ASSERT_NE(again, nullptr);
    ShowActive(again);
    QStringList seen;
    WalkPages(again, [&] {
        KeyboardWalk::CompareWithShownAtSave(again, shown, seen, faults);
    });
    EXPECT_EQ(faults, QStringList());
    EXPECT_EQ(seen.size(), shown.size()) << "every box typed into is there again";
    const QString name = QString::fromLatin1(GetParam().Name);
    if (name == QLatin1String("Task") || name == QLatin1String("Event") || name == QLatin1String("Contact")) {
        EXPECT_FALSE(typedInto.isEmpty()) << "the kind's editor has boxes with lists";
    }
}

// Every page of a new record's window, the recurrence and reminder switches
// on: each label's letter puts the cursor into its box, no two controls shown
// at once and no two commands of a menu share a letter, every box with a
// list keeps what is typed.
TEST_P(EditorKeyboardTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    TEditInfoBaseForm* form = New(GetParam().Class());
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    const QStringList faults = KeyboardWalk::WindowFaults(form, [form](const std::function<void()>& ACheck) {
        WalkPages(form, ACheck);
    });
    EXPECT_EQ(faults, QStringList());
}

// The password-type editors as the user fills them by keyboard: a text
// typed into the first box (the name, the favorite's address), the user-name
// label's letter, a user name, the
// password label's letter, a password, Alt+S. Each text lands in its own
// column; the password box masks what is typed.
struct TPasswordKeysCase {
    const char* Name;
    TInfoClass (*Class)();
    Qt::Key UserKey;
    const char* UserColumn;
    Qt::Key PasswordKey;
    const char* PasswordColumn;
};

const TPasswordKeysCase PasswordKeysCases[] = {
    {"Password", [] { return TPassword::InfoClass(); }, Qt::Key_U, "C_UserName", Qt::Key_P, "C_Password"},
    {"EmailAccount", [] { return TEmailAccount::InfoClass(); }, Qt::Key_U, "C_IncomingUserName", Qt::Key_P,
     "C_IncomingPassword"},
    {"FTPAccount", [] { return TFTPAccount::InfoClass(); }, Qt::Key_U, "C_UserName", Qt::Key_W, "C_Password"},
    {"FavoriteURL", [] { return TFavoriteURL::InfoClass(); }, Qt::Key_R, "C_UserName", Qt::Key_P, "C_Password"},
};

class PasswordEditorKeysTest : public EditorKeyboardTestBase,
                               public ::testing::WithParamInterface<TPasswordKeysCase> {};

TEST_P(PasswordEditorKeysTest, TheLabelsLettersLeadToTheirBoxesAndThePasswordIsStoredAsAPassword)
{
    const TPasswordKeysCase& c = GetParam();
    TInfoClass kind = c.Class();
    TEditInfoBaseForm* form = New(kind);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    QWidget* first = form->GetFirstFocusControl();
    ASSERT_NE(first, nullptr);
    first->setFocus();
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("Keys of %1").arg(QLatin1String(c.Name));
    auto typeHere = [](const QString& AText) {
        QTest::keyClicks(QApplication::focusWidget(), AText);
        QCoreApplication::processEvents();
    };
    auto press = [](Qt::Key AKey) {
        QTest::keyClick(QApplication::focusWidget(), AKey, Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    typeHere(name);
    press(c.UserKey);
    typeHere(QStringLiteral("ann"));
    press(c.PasswordKey);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password) << "the password box has the cursor, masked";
    typeHere(QStringLiteral("s3cret"));
    press(Qt::Key_S);
    ASSERT_TRUE(EventsUntil([form] { return !form->isVisible(); })) << "Alt+S saved and closed";
    // the record just saved, as the record model reads it
    const int32_t id =
        Scalar(QStringLiteral("SELECT MAX(C_ID) FROM %1").arg(kind->DomainClass()->GetTableName())).toInt();
    TDomainObjectPtr<> stored = kind->DomainClass()->Create(id, false);
    EXPECT_EQ(stored->FieldByName(QLatin1String(c.UserColumn)).AsString(), QStringLiteral("ann"));
    EXPECT_EQ(stored->FieldByName(QLatin1String(c.PasswordColumn)).AsString(), QStringLiteral("s3cret"));
    // and the file holds the password as it keeps passwords, not as typed
    EXPECT_NE(Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                         .arg(QLatin1String(c.PasswordColumn), kind->DomainClass()->GetTableName())
                         .arg(id))
                  .toString(),
              QStringLiteral("s3cret"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PasswordEditorKeysTest, ::testing::ValuesIn(PasswordKeysCases),
                         [](const ::testing::TestParamInfo<TPasswordKeysCase>& AInfo) { return AInfo.param.Name; });

INSTANTIATE_TEST_SUITE_P(Kinds, EditorKeyboardTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
