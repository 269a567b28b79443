// The keyboard in every record editor, shown and focused as the user works in
// it: Alt+S, Save and Close as the File menu shows it, saves and closes, and
// no label, button, group or page of the editor takes that key for itself;
// every box that takes a typed value keeps what was typed, whatever its
// list holds.

#include "EditInfoBaseFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "InfoTypes.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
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
    const QList<QTabWidget*> pageControls = AForm->findChildren<QTabWidget*>();
    if (pageControls.isEmpty()) {
        switchesOn();
        ADo();
    }
    for (QTabWidget* pages : pageControls)
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i) || !pages->isVisible())
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            switchesOn();
            ADo();
        }
}

class EditorKeyboardTest : public TEditorsFileTest, public ::testing::WithParamInterface<TKindCase> {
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

INSTANTIATE_TEST_SUITE_P(Kinds, EditorKeyboardTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
