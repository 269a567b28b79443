#pragma once

// The desktop window of one desktop note: a frameless tool window without a
// task-bar button that paints the note's text on its colour (plain or a
// gradient to white), partly transparent as the note says, either above every
// window ("Always on top") or below them on the desktop. It is moved by its
// inside and resized at its edges, opens the note's editor on a double click
// and offers the note's commands on a right click. Its place is the logged-in
// user's own (TStickyNoteMapper::SaveFormBounds). The windows are made, kept
// and closed by TDesktopStickyNoteManager.
//
// Places are applied where the program places its own windows (X11, and
// XWayland); a native Wayland session places windows itself, so there the
// stored place is kept and only the size is applied and stored.

#include "DesktopStickyNoteGeometry.h"
#include "StickyNote.h"
#include "qvBaseFrm.h"
#include "qvDomainBase.h"

#include <QPoint>

#include <functional>

class QAction;
class QPainter;
class QMenu;
class TqvColorPicker;

class TDesktopStickyNoteForm : public TqvBaseForm, public IDomainObserver, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    // Makes the window of a note (a copy of it), shows it without activating it
    // and answers it; the caller frees it.
    static TDesktopStickyNoteForm* ShowDesktopStickyNote(TStickyNote* AStickyNote);

    explicit TDesktopStickyNoteForm(TStickyNote* AStickyNote, QWidget* AOwner = nullptr);
    // Saves the place and stops observing.
    ~TDesktopStickyNoteForm() override;

    int32_t GetStickyNoteID() const;
    // The window's own copy of the note.
    TStickyNote* StickyNote() const { return FStickyNote.get(); }

    // Applies the stored bounds, keeping V + 2 by H + 2 pixels on the virtual
    // desktop.
    void SetFormPosition();
    // Stores the window's place and size for the user when they differ from
    // the stored ones (errors are swallowed by the mapper).
    void SaveStickyNoteFormSettings();
    // The same, only when the window stands elsewhere than its copy of the
    // note says (moved or resized since it was last stored or loaded).
    void SaveStickyNoteFormSettingsIfMoved();
    // Brings the window into the work area of its screen, then saves.
    void EnsureItVisible();
    // Place, font, opacity, colour, stacking, repaint.
    void ApplySettings();

    // The measures of the system the window uses.
    static TStickyNoteMetrics Metrics();
    // The virtual desktop and the work area (of the primary screen when the
    // point is on none).
    static QRect DesktopGeometry();
    static QRect WorkArea(const QPoint& APoint = QPoint());
    // Whether this session lets the program place its windows.
    static bool PlacesApplied();
    // Draws a note's text into the area: its lines as they are when they fit,
    // else wrapped at the area's width.
    static void DrawNoteText(QPainter& APainter, const QFont& AFont, const QRect& AArea, const QString& AText);

    // The part of the window a point (window coordinates) hits.
    TStickyNoteHit HitAt(const QPoint& APoint) const;
    // The opacity applied (1 when the note is not transparent).
    double AppliedOpacity() const { return windowOpacity(); }

    // ---- Menu and commands (made on first use: most windows never open
    // their menu)
    QMenu* pmMain() { return EnsureMenu(), FpmMain; }
    QMenu* siTransparency() { return EnsureMenu(), FsiTransparency; }
    QMenu* siBackColor() { return EnsureMenu(), FsiBackColor; }
    TqvColorPicker* ColorPicker() { return EnsureMenu(), FColorPicker; }
    QAction* actProperties() { return EnsureMenu(), FactProperties; }
    QAction* actDelete() { return EnsureMenu(), FactDelete; }
    QAction* actNew() { return EnsureMenu(), FactNew; }
    QAction* actShowOnDesktop() { return EnsureMenu(), FactShowOnDesktop; }
    QAction* actAutosize() { return EnsureMenu(), FactAutosize; }
    QAction* actFont() { return EnsureMenu(), FactFont; }
    QAction* actGradientBackground() { return EnsureMenu(), FactGradientBackground; }
    QAction* actAlwaysOnTop() { return EnsureMenu(), FactAlwaysOnTop; }
    // Prepares the menu as it opens: saves the place, checks the items.
    void PrepareMenu();
    // Sets the background colour (the colour submenu's choice).
    void SetBackColor(TColor AColor);
    void SetTransparency(int ATransparency);

    // ---- IDomainObserver: another copy of this note was saved.
    void DomainInserted(TDomainObject*) override {}
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject*) override {}

    // Fills the transparency menu again and applies the settings.
    void AppLanguageChanged() override;
    void DpiChanged(int AOldPPI, int ANewPPI) override;
    // The window's only texts are its menu's, translated when it is made.
    bool LocalizesAtConstruction() const override { return false; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    // The window's own object of the note.
    static TDomainObjectPtr<TStickyNote> OwnCopy(TStickyNote* AStickyNote);
    // Makes the actions and the menu when they do not exist yet.
    void EnsureMenu();
    void CreateActions();
    void FillTransparencyMenu();
    void FillBackColorMenu();
    void ApplyStacking();
    // Saves the place, loads the note afresh, changes and saves it.
    void ChangeNote(const std::function<void(TStickyNote*)>& AChange);
    void EditNote();
    void DeleteNote();
    void NewNote();
    void ChooseFont();

    TDomainObjectPtr<TStickyNote> FStickyNote;
    // The note's key, kept: the manager looks windows up by it often.
    int32_t FStickyNoteID = NullID;
    QMenu* FpmMain = nullptr;
    QMenu* FsiBackColor = nullptr;
    TqvColorPicker* FColorPicker = nullptr;
    QMenu* FsiTransparency = nullptr;
    QAction* FactProperties = nullptr;
    QAction* FactDelete = nullptr;
    QAction* FactNew = nullptr;
    QAction* FactShowOnDesktop = nullptr;
    QAction* FactAutosize = nullptr;
    QAction* FactFont = nullptr;
    QAction* FactGradientBackground = nullptr;
    QAction* FactAlwaysOnTop = nullptr;
    // A move or resize by hand where the window system does not do it.
    TStickyNoteHit FDragHit = TStickyNoteHit::Caption;
    bool FDragging = false;
    QPoint FDragStart;
    QRect FDragGeometry;
};
