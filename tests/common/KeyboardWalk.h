#pragma once

// The keyboard of a shown window as the user works it, for the tables of
// widget tests that walk every window of a layer (and the end-to-end run's
// windows):
// - each label's underlined letter, pressed with Alt, puts the cursor into
//   the label's box (or a box inside it);
// - no two controls shown at once take the same letter, and no two commands
//   of one menu do;
// - every box with a list that takes typed text keeps what is typed: a
//   letter that begins an entry stays that letter.
// Faults come back as texts that name the window's controls, so a table
// prints every fault of a window at once. The window must be shown and the
// active one (ShowActive).

#include "UserInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace KeyboardWalk {

// "class objectName" of a widget, for the faults' texts.
inline QString Name(const QObject* AObject)
{
    if (!AObject)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 %2").arg(QLatin1String(AObject->metaObject()->className()), AObject->objectName());
}

// Whether AWidget belongs to AWindow itself (not to a window of its own
// inside it, such as a pop-up) and the user sees it and may use it.
inline bool InUse(const QWidget* AWidget, const QWidget* AWindow)
{
    return AWidget->window() == AWindow && AWidget->isVisible() && AWidget->isEnabled();
}

// A label that shows an underlined letter, a button, a group box, a tab, a
// menu of the menu bar: what takes a letter with Alt.
struct TTaker {
    QKeySequence Key;
    QString Text;
    QPointer<QObject> Owner;
};

inline QKeySequence Mnemonic(const QString& AText)
{
    return QKeySequence::mnemonic(AText);
}

// The controls of the window shown now that take a letter, enabled or not
// (a control disabled now is enabled in another state of the window).
inline QList<TTaker> Takers(QWidget* AWindow)
{
    QList<TTaker> takers;
    auto take = [&](const QString& AText, QObject* AOwner) {
        const QKeySequence key = Mnemonic(AText);
        if (!key.isEmpty())
            takers.append({key, AText, AOwner});
    };
    for (QWidget* widget : AWindow->findChildren<QWidget*>()) {
        if (widget->window() != AWindow || !widget->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                take(label->text(), label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            take(button->text(), button);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            take(group->title(), group);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    take(tabs->tabText(i), tabs);
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* menu : bar->actions())
                if (menu->isVisible())
                    take(menu->text(), bar);
        }
    }
    return takers;
}

// Letters that two controls shown at once both take.
inline QStringList Clashes(QWidget* AWindow)
{
    QMap<QString, QStringList> byKey;
    for (const TTaker& taker : Takers(AWindow))
        byKey[taker.Key.toString()] << QStringLiteral("%1 \"%2\"").arg(Name(taker.Owner), taker.Text);
    QStringList faults;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            faults << QStringLiteral("%1 is taken by %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    return faults;
}

// A label's letter pressed with Alt while the cursor is elsewhere: the cursor
// must land in its box. Letters that clash are left to Clashes. Labels that
// show an underlined letter but lead nowhere are faults too.
inline QStringList LabelFaults(QWidget* AWindow)
{
    QStringList faults;
    QMap<QString, int> uses;
    for (const TTaker& taker : Takers(AWindow))
        ++uses[taker.Key.toString()];
    for (QLabel* label : AWindow->findChildren<QLabel*>()) {
        if (!InUse(label, AWindow) || label->textFormat() == Qt::RichText)
            continue;
        const QKeySequence key = Mnemonic(label->text());
        if (key.isEmpty())
            continue;
        QWidget* buddy = label->buddy();
        if (!buddy) {
            faults << QStringLiteral("%1 \"%2\" shows a letter but leads to no box").arg(Name(label), label->text());
            continue;
        }
        if (uses.value(key.toString()) > 1 || !buddy->isVisible() || !buddy->isEnabled())
            continue;
        // the cursor in a box of the window other than the buddy
        QWidget* away = nullptr;
        for (QWidget* widget : AWindow->findChildren<QWidget*>())
            if (InUse(widget, AWindow) && widget != buddy && !buddy->isAncestorOf(widget) &&
                widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy() && qobject_cast<QLineEdit*>(widget)) {
                away = widget;
                break;
            }
        if (away)
            away->setFocus(Qt::OtherFocusReason);
        else if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        QCoreApplication::processEvents();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : AWindow;
        if (qEnvironmentVariableIsSet("KW_DUMP"))
            qInfo("PRESS %s %s", qPrintable(label->text()), qPrintable(Name(buddy)));
        {
            // a box that is a button opens what it opens (a colour grid, a
            // menu): the user closes it again
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [AWindow] {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                         dialog && dialog != AWindow)
                    dialog->reject();
            });
            closer.start(20);
            QTest::keyClick(target, static_cast<Qt::Key>(key[0].key()), Qt::AltModifier);
            QCoreApplication::processEvents();
        }
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != buddy && !buddy->isAncestorOf(focus)))
            faults << QStringLiteral("%1 \"%2\" leaves the cursor in %3, not in %4")
                          .arg(Name(label), label->text(), Name(focus), Name(buddy));
    }
    return faults;
}

// Two commands of one menu of the window with the same letter.
inline QStringList MenuClashes(QWidget* AWindow)
{
    QStringList faults;
    QList<QMenu*> menus = AWindow->findChildren<QMenu*>();
    if (auto* bar = AWindow->findChild<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->menu() && !menus.contains(action->menu()))
                menus << action->menu();
    for (int i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions())
            if (action->menu() && !menus.contains(action->menu()))
                menus << action->menu();
    for (QMenu* menu : menus) {
        // (a tool bar's overflow menu, Qt's own, lists the bar's commands)
        if (menu->parent() && menu->parent()->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QMap<QString, QStringList> byKey;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QKeySequence key = Mnemonic(action->text());
            if (!key.isEmpty())
                byKey[key.toString()] << QStringLiteral("%1 \"%2\"").arg(action->objectName(), action->text());
        }
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
            if (it.value().size() > 1)
                faults << QStringLiteral("menu %1 \"%2\" of %3: %4 is taken by %5")
                              .arg(menu->objectName(), menu->title(), Name(menu->parent()), it.key(),
                                   it.value().join(QStringLiteral(", ")));
    }
    return faults;
}

// The boxes with a list that take typed text, shown and enabled now (the
// font box chooses among the installed fonts: it takes no value of its own).
inline QList<QComboBox*> TypedValueBoxes(QWidget* AWindow)
{
    QList<QComboBox*> boxes;
    for (QComboBox* box : AWindow->findChildren<QComboBox*>())
        if (InUse(box, AWindow) && box->isEditable() && box->lineEdit() && !box->lineEdit()->isReadOnly() &&
            !qobject_cast<QFontComboBox*>(box))
            boxes << box;
    return boxes;
}

// The first letters of an entry of the box's list that are no entry
// themselves; empty when the list has none.
inline QString EntryBeginning(QComboBox* ABox)
{
    QStringList entries;
    for (int i = 0; i < ABox->count(); ++i)
        entries << ABox->itemText(i);
    for (const QString& entry : entries)
        if (entry.size() > 1 && !entries.contains(entry.left(1), Qt::CaseInsensitive))
            return entry.left(1);
    return QString();
}

// What the user types into a box with a list to give a value the list does
// not hold: a minute more than the time shown in a box of times, else the
// beginning of an entry (empty when there is none).
inline QString ValueNotListed(QComboBox* ABox)
{
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d\\d$"));
    const QString shown = ABox->currentText();
    if (time.match(shown).hasMatch()) {
        QString next = shown;
        next[next.size() - 1] = QLatin1Char('0' + (shown.back().digitValue() + 1) % 10);
        return next;
    }
    return EntryBeginning(ABox);
}

// The names of a control and of the widgets that hold it, up to its window:
// the same box in another window of the same kind, or in the window opened
// again.
inline QString PathOf(const QWidget* AWidget)
{
    QStringList names;
    for (const QWidget* widget = AWidget; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            names.prepend(widget->objectName());
    return names.join(QLatin1Char('/'));
}

// Each box with a list shown in the window and not yet typed into, typed
// into with a value its list does not hold and left with Tab, as the user
// does: ATypedInto keeps it by its path; a box that does not show what was
// typed is a fault.
inline void TypeValuesNotListed(QWidget* AWindow, QMap<QString, QPointer<QComboBox>>& ATypedInto,
                                QStringList& AFaults)
{
    for (QComboBox* box : TypedValueBoxes(AWindow)) {
        const QString path = PathOf(box);
        const QString text = ValueNotListed(box);
        if (text.isEmpty() || ATypedInto.contains(path))
            continue;
        TypeAndTab(box, text);
        ATypedInto.insert(path, box);
        if (box->currentText() != text)
            AFaults << QStringLiteral("%1: typed \"%2\", shows \"%3\"").arg(path, text, box->currentText());
    }
}

// The window opened again after a save: each box shown that showed AShown's
// text at the save and is not yet in ASeen must show it again.
inline void CompareWithShownAtSave(QWidget* AWindow, const QMap<QString, QString>& AShown, QStringList& ASeen,
                                   QStringList& AFaults)
{
    for (QComboBox* box : TypedValueBoxes(AWindow)) {
        const QString path = PathOf(box);
        if (!AShown.contains(path) || ASeen.contains(path))
            continue;
        ASeen << path;
        if (box->currentText() != AShown.value(path))
            AFaults << QStringLiteral("%1: saved as \"%2\", opens as \"%3\"")
                           .arg(path, AShown.value(path), box->currentText());
    }
}

// Each box with a list typed into with the beginning of an entry: the box
// must show what was typed, not the entry. The box's text is put back.
inline QStringList TypedValueFaults(QWidget* AWindow)
{
    QStringList faults;
    for (QComboBox* box : TypedValueBoxes(AWindow)) {
        const QString typed = EntryBeginning(box);
        if (typed.isEmpty())
            continue;
        const QString before = box->currentText();
        if (qEnvironmentVariableIsSet("KW_DUMP"))
            qInfo("TYPE %s %s", qPrintable(Name(box)), qPrintable(typed));
        TypeInto(box->lineEdit(), typed);
        if (box->lineEdit()->text() != typed)
            faults << QStringLiteral("%1: typed \"%2\", shows \"%3\"").arg(Name(box), typed, box->lineEdit()->text());
        box->lineEdit()->setText(before);
    }
    return faults;
}

// The page controls inside ARoot that no other page control inside ARoot
// holds.
inline QList<QTabWidget*> OuterPageControls(QWidget* ARoot)
{
    QList<QTabWidget*> outer;
    for (QTabWidget* pages : ARoot->findChildren<QTabWidget*>()) {
        bool inner = false;
        for (QWidget* parent = pages->parentWidget(); parent && parent != ARoot; parent = parent->parentWidget())
            if (qobject_cast<QTabWidget*>(parent))
                inner = true;
        if (!inner)
            outer << pages;
    }
    return outer;
}

// Every page of every page control of the window shown in turn, as the user
// clicks its tab, the pages inside a page included; ADo runs on each (once
// when the window has no pages).
inline void ForEachPage(QWidget* ARoot, const std::function<void()>& ADo)
{
    const QList<QTabWidget*> pageControls = OuterPageControls(ARoot);
    bool walked = false;
    for (QTabWidget* pages : pageControls)
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isVisible() || !pages->isTabVisible(i) || !pages->isTabEnabled(i))
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            walked = true;
            if (OuterPageControls(pages->widget(i)).isEmpty())
                ADo();
            else
                ForEachPage(pages->widget(i), ADo);
        }
    if (!walked)
        ADo();
}

// What the keyboard does wrong on the page shown: the labels' letters, the
// clashes, the boxes that do not keep what is typed.
inline QStringList PageFaults(QWidget* AWindow)
{
    if (qEnvironmentVariableIsSet("KW_DUMP")) {
        QStringList all;
        for (const TTaker& t : Takers(AWindow))
            all << t.Key.toString() + QLatin1Char('=') + t.Text;
        all.sort();
        qInfo("PAGE %s", qPrintable(all.join(QStringLiteral(" | "))));
    }
    return Clashes(AWindow) + LabelFaults(AWindow) + TypedValueFaults(AWindow);
}

// Shows each page of a window in turn and runs the function given on it.
using TWalkPages = std::function<void(const std::function<void()>&)>;

// PageFaults of every page (as AWalk shows them, else ForEachPage), each
// fault once, and the menus' clashes.
inline QStringList WindowFaults(QWidget* AWindow, const TWalkPages& AWalk = {})
{
    QStringList faults;
    auto check = [&] {
        for (const QString& fault : PageFaults(AWindow))
            if (!faults.contains(fault))
                faults << fault;
    };
    if (AWalk)
        AWalk(check);
    else
        ForEachPage(AWindow, check);
    return faults + MenuClashes(AWindow);
}

} // namespace KeyboardWalk
