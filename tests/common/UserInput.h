#pragma once

// Input as the user gives it to a shown window (widget tests and the
// end-to-end run's steps): the window made the active one, a click into a
// box, its text selected, keys typed, Tab to leave; and waiting for what the
// input brings.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// Shows the window and makes it the active one, as the window system does
// for the window the user works in (shortcuts and completion need it).
inline void ShowActive(QWidget* AWindow)
{
    AWindow->show();
    QApplication::setActiveWindow(AWindow);
    QCoreApplication::processEvents();
}

// A click into the line, its text selected, AText typed; the line keeps the
// focus.
inline void TypeInto(QLineEdit* ALine, const QString& AText)
{
    QTest::mouseClick(ALine, Qt::LeftButton, Qt::NoModifier, QPoint(4, ALine->height() / 2));
    QTest::keyClick(ALine, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ALine, AText);
    QCoreApplication::processEvents();
}

// What a box of a window that is not shown hears when the user types AText
// into it and leaves it: the text, marked as the user's, then the end of the
// edit (editors write a typed text when its edit ends).
inline void EnterText(QLineEdit* ALine, const QString& AText)
{
    ALine->setText(AText);
    ALine->setModified(true);
    emit ALine->textEdited(AText);
    emit ALine->editingFinished();
}

// A click at the end of the line, a character typed there and taken back
// with Backspace: a letter, or a digit where the box takes no letter. The
// line keeps the focus and shows its text again.
inline void TypeAndTakeBack(QLineEdit* ALine)
{
    QTest::mouseClick(ALine, Qt::LeftButton, Qt::NoModifier, QPoint(ALine->width() - 4, ALine->height() / 2));
    QTest::keyClick(ALine, Qt::Key_End);
    const QString shown = ALine->text();
    QTest::keyClick(ALine, Qt::Key_X);
    if (ALine->text() == shown)
        QTest::keyClick(ALine, Qt::Key_1);
    if (ALine->text() != shown)
        QTest::keyClick(ALine, Qt::Key_Backspace);
    QCoreApplication::processEvents();
}

// TypeInto the box's line, then Tab to the next control.
inline void TypeAndTab(QComboBox* ABox, const QString& AText)
{
    TypeInto(ABox->lineEdit(), AText);
    QTest::keyClick(ABox->lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Text dragged from another window and dropped at APoint of ATarget (a text
// editor's viewport), as the window system hands a drop to a widget: the
// drag enters, moves there and drops, and the focus stays where it was.
// True when the target took the text.
inline bool DropText(QWidget* ATarget, const QPoint& APoint, const QString& AText)
{
    QMimeData data;
    data.setText(AText);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(APoint, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(APoint, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(APoint), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Runs the event loop until the condition holds; false when it did not within
// 30 s (a bound that only keeps a broken window from hanging the caller).
inline bool EventsUntil(const std::function<bool()>& ACondition)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
