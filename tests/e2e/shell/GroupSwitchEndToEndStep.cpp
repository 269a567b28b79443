/*
 * Walks the main window through the groups of its navigation pane and records each visit twice, as
 * the window's own grab and as the pixels on the screen, so that the two can be compared for
 * painting left stale by a switch. The first pass also gathers keyboard letter clashes into one
 * log. Two further passes go to a fixed group before each visit, because what a page shows may
 * depend on the page it replaces. The group active at the start is put back at the end.
 */
#include "GroupSwitchEndToEndStep.h"

#include "EndToEndRun.h"
#include "KeyboardWalk.h"
#include "MainFrm.h"
#include "qvNavBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// The screen's pixels where the window stands, the parts that other shown
// windows of the program cover filled from the window's own grab.
QImage ScreenOfWindow(QWidget& AWindow, const QImage& AGrab)
{
    QScreen* screen = AWindow.screen();
    const QRect frame(AWindow.mapToGlobal(QPoint(0, 0)), AWindow.size());
    QImage shown = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                       .toImage()
                       .convertToFormat(AGrab.format());
    QPainter painter(&shown);
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &AWindow || !other->isVisible())
            continue;
        // Global coordinates become the window's own: with the window at 100,50 sized 800 by 600
        // and another at 700,400 sized 400 by 300, the overlap is 200 by 250 at 600,350. Without
        // overlap the rectangle is empty and nothing is drawn.
        const QRect covered =
            QRect(other->mapToGlobal(QPoint(0, 0)), other->size()).intersected(frame).translated(-frame.topLeft());
        if (!covered.isEmpty())
            painter.drawImage(covered.topLeft(), AGrab.copy(covered));
    }
    return shown;
}

void VisitAndCapture(TEndToEndRun& ARun, TMainForm& AForm, TqvNavBarGroup* AGroup, const QString& AName)
{
    AForm.nbMain()->SetActiveGroup(AGroup);
    TEndToEndRun::SettlePainting();
    ARun.Capture(&AForm, AName);
    // Read back from the file the capture has just written, so the capture must come first and use
    // the same name.
    const QImage grab(QDir(ARun.OutputFolder()).filePath(AName + QStringLiteral(".png")));
    ScreenOfWindow(AForm, grab).save(QDir(ARun.OutputFolder()).filePath(AName + QStringLiteral(".screen.png")),
                                     "PNG");
}

} // namespace

void RegisterGroupSwitchEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("GroupWalk"), [](TEndToEndRun& ARun) {
        TMainForm* form = ARun.MainForm();
        TqvNavBar* pane = form->nbMain();
        TqvNavBarGroup* const started = pane->ActiveGroup();
        const QList<TqvNavBarGroup*> groups = pane->VisibleGroups();
        const QString prefix = QStringLiteral("GroupWalk-");
        // the letters each group's pane and page take with the window's
        // menus: none taken twice ("GroupWalk-Keyboard.log", empty when so)
        QStringList clashes;
        for (TqvNavBarGroup* group : groups) {
            VisitAndCapture(ARun, *form, group, prefix + group->objectName());
            // each menu as it opens: its commands shown or hidden for the page
            for (QMenu* menu : form->findChildren<QMenu*>())
                emit menu->aboutToShow();
            // Work the menu handlers have queued runs before the letters are compared.
            QCoreApplication::processEvents();
            for (const QString& clash : KeyboardWalk::Clashes(form) + KeyboardWalk::MenuClashes(form))
                clashes << group->objectName() + QStringLiteral(": ") + clash;
        }
        QFile keys(QDir(ARun.OutputFolder()).filePath(prefix + QStringLiteral("Keyboard.log")));
        if (keys.open(QIODevice::WriteOnly | QIODevice::Truncate))
            keys.write(clashes.join(QLatin1Char('\n')).toUtf8());
        const QList<QPair<QString, QString>> befores = {{QStringLiteral("pnlCalendars"), QStringLiteral("-AfterCalendar")},
                                                        {QStringLiteral("pnlToday"), QStringLiteral("-AfterToday")}};
        for (const auto& [before, suffix] : befores)
            for (TqvNavBarGroup* group : groups) {
                // Set anew for each group, as the visit before left another one active; it must
                // also be painted before the switch, or its pixels could not be left behind.
                pane->SetActiveGroup(pane->GroupByName(before));
                TEndToEndRun::SettlePainting();
                VisitAndCapture(ARun, *form, group, prefix + group->objectName() + suffix);
            }
        pane->SetActiveGroup(started);
        TEndToEndRun::SettlePainting();
    });
}
