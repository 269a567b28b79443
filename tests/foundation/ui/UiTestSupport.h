#pragma once

#include "qvCustomDrawDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// The modal window that is showing, innermost first; nullptr when none.
inline QWidget* ShowingModalWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            return w;
    return nullptr;
}

// Closes every modal window that shows while it lives and names its class:
// the toolkit's own dialogs, which the dialog answerer never sees (a test
// that expects none fails instead of waiting for a person).
class TStrayModalCloser {
public:
    TStrayModalCloser()
    {
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Closed << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        FTimer.start(0);
    }
    TStrayModalCloser(const TStrayModalCloser&) = delete;
    TStrayModalCloser& operator=(const TStrayModalCloser&) = delete;
    QStringList Closed;

private:
    QTimer FTimer;
};

// The warnings Qt gives while it lives.
class TQtWarnings {
public:
    TQtWarnings() : FPrevious(qInstallMessageHandler(&TQtWarnings::Handle)) { Current() = this; }
    ~TQtWarnings()
    {
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    TQtWarnings(const TQtWarnings&) = delete;
    TQtWarnings& operator=(const TQtWarnings&) = delete;
    QStringList Lines;

private:
    static TQtWarnings*& Current()
    {
        static TQtWarnings* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType AType, const QMessageLogContext&, const QString& AMessage)
    {
        if (AType != QtDebugMsg && AType != QtInfoMsg && Current())
            Current()->Lines << AMessage;
    }
    QtMessageHandler FPrevious;
};

// Runs AAction on the modal window once the modal loop that starts next is
// running; no real time passes.
inline void WhenModalShows(std::function<void(QWidget*)> AAction)
{
    auto attempt = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> weak = attempt;
    *attempt = [AAction, weak](int ALeft) {
        auto self = weak.lock();
        if (QWidget* modal = ShowingModalWindow())
            AAction(modal);
        else if (self && ALeft > 0)
            QTimer::singleShot(0, [self, ALeft] { (*self)(ALeft - 1); });
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(1000); });
}

inline void SendKey(QWidget* ATarget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers);
    QApplication::sendEvent(ATarget, &release);
}

// The text a cell of the view shows: what its delegate paints there (a
// custom-draw handler's text, else the styled delegate's text of the value).
inline QString ShownCellText(QAbstractItemView* AView, const QModelIndex& AIndex)
{
    QAbstractItemDelegate* delegate = AView->itemDelegateForIndex(AIndex);
    if (auto* custom = qobject_cast<TqvCustomDrawDelegate*>(delegate))
        return custom->CellLook(AIndex).Text;
    if (auto* styled = qobject_cast<QStyledItemDelegate*>(delegate))
        return styled->displayText(AIndex.data(), QLocale());
    return AIndex.data().toString();
}
