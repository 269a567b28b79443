#include "StickyNoteEndToEndSteps.h"

#include "DesktopStickyNoteFrm.h"
#include "DesktopStickyNoteManager.h"
#include "EndToEndRun.h"
#include <QMenu> // the record-list page keeps a guarded menu

#include "InfoViewBaseFrm.h"
#include "MainFrm.h"
#include "StickyNote.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>

namespace {

// A note shown on the desktop at a place of its own, sized to its text.
int32_t NewDesktopNote(const QString& AContent, TColor ABackColor, bool AGradient, int ALeft, int ATop)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(AContent);
    note->SetShowOnDesktop(true);
    note->SettingsObj()->SetBackColor(ABackColor);
    note->SettingsObj()->SetFormUseGradientBackground(AGradient);
    note->FormBoundsObj()->SetLeft(ALeft);
    note->FormBoundsObj()->SetTop(ATop);
    note->Save();
    return note->Key();
}

// The window's look as properties (the picture of a plain X server shows
// neither opacity nor stacking).
QString Properties(TDesktopStickyNoteForm* AForm)
{
    const Qt::WindowFlags flags = AForm->windowFlags();
    const QRect g = AForm->geometry();
    return QStringLiteral("note content=\"%1\" geometry=%2,%3 %4x%5 opacity=%6 tool=%7 frameless=%8 onTop=%9 "
                          "onBottom=%10 noActivation=%11 visible=%12")
        .arg(AForm->StickyNote()->Content().replace(QLatin1Char('\n'), QStringLiteral(" / ")))
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(AForm->AppliedOpacity(), 0, 'f', 2)
        .arg(int(flags.testFlag(Qt::Tool)))
        .arg(int(flags.testFlag(Qt::FramelessWindowHint)))
        .arg(int(flags.testFlag(Qt::WindowStaysOnTopHint)))
        .arg(int(flags.testFlag(Qt::WindowStaysOnBottomHint)))
        .arg(int(AForm->testAttribute(Qt::WA_ShowWithoutActivating)))
        .arg(int(AForm->isVisible()));
}

} // namespace

void RegisterStickyNoteEndToEndSteps()
{
    // Two notes on the desktop: a picture of the whole screen, and the two
    // windows' widget trees with their properties.
    TEndToEndRun::RegisterStep(QStringLiteral("DesktopStickyNotes"), [](TEndToEndRun& ARun) {
        TDesktopStickyNoteManager* manager = TDesktopStickyNoteManager::Sole();
        if (!manager)
            return;
        const QRect area = TDesktopStickyNoteForm::WorkArea();
        const int left = area.right() - 420;
        const int32_t gradient = NewDesktopNote(QStringLiteral("Gradient note\nBuy milk & bread"), clYellow, true,
                                                left, area.top() + 120);
        const int32_t plain = NewDesktopNote(QStringLiteral("Plain note\nCall the dentist"), 0xC0FFC0, false, left,
                                             area.top() + 240);
        QCoreApplication::processEvents();
        QStringList dump;
        for (int32_t key : {gradient, plain})
            if (TDesktopStickyNoteForm* form = manager->FindStickyNoteForm(key)) {
                form->PrepareMenu(); // the menu is made on first use: the dump shows it
                form->repaint();
                dump << Properties(form) << DumpWidgetTree(form);
            }
        TEndToEndRun::SettlePainting();
        const QDir folder(TEndToEndRun::RequestedOutputFolder());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(folder.filePath(QStringLiteral("DesktopStickyNotes.png")), "PNG");
        QSaveFile file(folder.filePath(QStringLiteral("DesktopStickyNotes.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            file.write(dump.join(QLatin1Char('\n')).toUtf8());
            file.commit();
        }
        ARun.Log(QStringLiteral("Capture DesktopStickyNotes"));
    });
    // A desktop note's Background Color submenu: the grid of colours, the
    // note's colour chosen.
    TEndToEndRun::RegisterStep(QStringLiteral("DesktopNoteColorMenu"), [](TEndToEndRun& ARun) {
        TDesktopStickyNoteManager* manager = TDesktopStickyNoteManager::Sole();
        TDesktopStickyNoteForm* form = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* note = qobject_cast<TDesktopStickyNoteForm*>(window); note && note->isVisible())
                form = note;
        if (!manager || !form)
            return;
        form->PrepareMenu();
        QMenu* colors = form->siBackColor();
        colors->popup(form->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::processEvents();
        ARun.Capture(colors, QStringLiteral("DesktopNoteColorMenu"));
        colors->hide();
        QCoreApplication::processEvents();
    });
    // The Desktop Notes page of the main window, on the notes' default group.
    TEndToEndRun::RegisterStep(QStringLiteral("DesktopNotesPage"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TStickyNote::InfoClass()->InfoTypeID());
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("DesktopNotesPage"));
    });
}
