/*
 * Shows one note as a frameless desktop window and keeps the window and the stored note in step.
 * The window draws from its own copy, FStickyNote. A change chosen in its menu does not touch that
 * copy: ChangeNote reads the stored note, changes it and saves it, and DomainUpdated later swaps
 * in a new copy and applies it. Place and size go the other way, from the window through
 * SaveStickyNoteFormSettings into the copy and the stored note. Where PlacesApplied is false, only
 * the size is applied and taken over.
 */
#include "DesktopStickyNoteFrm.h"
#include "qvUIUtils.h"

#include "DesktopStickyNoteManagerIntf.h"
#include "EditInfoForm.h"
#include "StickyNoteMapper.h"
#include "StickyNoteUtilsUI.h"
#include "XoDBFileBase.h"
#include "XoOpPrompts.h"
#include "qvDialogs.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvFont.h"
#include "qvColorPicker.h"
#include "qvGraphicsUtils.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QWidgetAction>
#include <QWindow>

#include <cmath>

TDomainObjectPtr<TStickyNote> TDesktopStickyNoteForm::OwnCopy(TStickyNote* AStickyNote)
{
    // A note read with others (the manager's pass over the shown notes, whose
    // rows already hold this user's look and place) gives its row as it is; a
    // stored note without pending changes is read by its key alone. A full
    // copy would also read the source's contacts and groups, which the window
    // never shows.
    if (AStickyNote && AStickyNote->ReadOnly() && !AStickyNote->IsNew()) {
        // The type is tested before release(), so a copy of another type stays owned by the
        // pointer and is freed, and the ways below are tried instead.
        TDomainObjectPtr<> copy = TDomainNotificationMgr::CreateStandaloneCopy(AStickyNote);
        if (dynamic_cast<TStickyNote*>(copy.get()))
            return TDomainObjectPtr<TStickyNote>(static_cast<TStickyNote*>(copy.release()));
    }
    if (AStickyNote && !AStickyNote->IsNew() && !AStickyNote->Modified())
        return TStickyNote::Create(AStickyNote->Key(), false);
    // Reached by a new note and by one with pending changes, neither of which a read by key would
    // give in its present state, and also by a null pointer.
    return TStickyNote::Create(AStickyNote, false);
}

TDesktopStickyNoteForm* TDesktopStickyNoteForm::ShowDesktopStickyNote(TStickyNote* AStickyNote)
{
    auto* form = TqvBaseForm::Create<TDesktopStickyNoteForm>(AStickyNote);
    form->show();
    return form;
}

// The key is read from the copy just made, so FStickyNote must stay declared before FStickyNoteID
// in the class: members are initialised in the order of their declaration.
TDesktopStickyNoteForm::TDesktopStickyNoteForm(TStickyNote* AStickyNote, QWidget* AOwner)
    : TqvBaseForm(AOwner), FStickyNote(OwnCopy(AStickyNote)), FStickyNoteID(FStickyNote->Key())
{
    setObjectName(QStringLiteral("DesktopStickyNoteForm"));
    // Showing the window must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // These are the flags ApplyStacking works out. Keep the two alike, or ApplySettings would set
    // the flags a second time right away.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                   (FStickyNote->SettingsObj()->AlwaysOnTop() ? Qt::WindowStaysOnTopHint
                                                              : Qt::WindowStaysOnBottomHint));
    // The same smallest size of 10 is kept by SetFormPosition and by the resizing in
    // mouseMoveEvent.
    setMinimumSize(10, 10);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change over the borders.
    setMouseTracking(true);
    ApplySettings();
    // Undone in the destructor, so that no notification reaches a window that is gone.
    TDomainNotificationMgr::Sole()->UpdateNotification(this, TStickyNote::ClassType());
}

TDesktopStickyNoteForm::~TDesktopStickyNoteForm()
{
    // Taken back before the place is stored, so that saving cannot call DomainUpdated on a window
    // being destroyed. The manager may already be gone when the program ends, hence Sole(false).
    if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false))
        mgr->RemoveUpdateNotification(this, TStickyNote::ClassType());
    // A window that still stands where it was loaded or last stored has
    // nothing to store: closing many windows reads no note back. A window
    // freed after its data file closed has nowhere to store its place.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return;
    // An exception leaving a destructor would end the program, so a failed save is only reported.
    try {
        SaveStickyNoteFormSettingsIfMoved();
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the place of a desktop note"));
    }
}

// The key is remembered at construction. A note that had none then is asked again, since its copy
// may have got one meanwhile.
int32_t TDesktopStickyNoteForm::GetStickyNoteID() const
{
    if (FStickyNoteID == NullID)
        return FStickyNote->Key();
    return FStickyNoteID;
}

// Both measures are the scroll bar's thickness in the current style. Hit testing and the clamping
// to the desktop share them; without a style the struct's defaults stay.
TStickyNoteMetrics TDesktopStickyNoteForm::Metrics()
{
    TStickyNoteMetrics metrics;
    if (QStyle* style = QApplication::style()) {
        metrics.V = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        metrics.H = metrics.V;
    }
    return metrics;
}

// The area spanning all screens, not just the primary one, so a note may stand on any of them.
QRect TDesktopStickyNoteForm::DesktopGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

// A point that lies on no screen, such as one on a monitor since unplugged, falls back to the
// primary screen's work area.
QRect TDesktopStickyNoteForm::WorkArea(const QPoint& APoint)
{
    QScreen* screen = QGuiApplication::screenAt(APoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Wayland lets a client neither choose nor learn the place of its top-level windows, so left and
// top mean nothing there. The prefix also covers platform names such as wayland-egl.
bool TDesktopStickyNoteForm::PlacesApplied()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Applies the copy's bounds to the window without writing anything back. A place the clamp shifts
// therefore differs from the copy's and counts as moved in SaveStickyNoteFormSettingsIfMoved.
void TDesktopStickyNoteForm::SetFormPosition()
{
    TStickyNoteFormBounds* bounds = FStickyNote->FormBoundsObj();
    QRect wanted(bounds->Left(), bounds->Top(), std::max(bounds->Width(), 10), std::max(bounds->Height(), 10));
    if (!PlacesApplied()) {
        if (size() != wanted.size())
            resize(wanted.size());
        return;
    }
    // a note not placed yet waits for the arranger at the desktop's origin
    if (bounds->Left() == TStickyNoteFormBounds::NoPosition)
        wanted.moveTopLeft(DesktopGeometry().topLeft());
    wanted.moveTopLeft(TStickyNoteGeometry::ClampToDesktop(wanted, DesktopGeometry(), Metrics()));
    if (geometry() != wanted)
        setGeometry(wanted);
}

// Takes the window's geometry into the copy, then writes the bounds to the stored note if they
// differ there. A note not yet saved has nothing to write to.
void TDesktopStickyNoteForm::SaveStickyNoteFormSettings()
{
    if (FStickyNote->IsNew())
        return;
    TStickyNoteFormBounds* own = FStickyNote->FormBoundsObj();
    const QRect now = geometry();
    // A note still waiting to be placed keeps its NoPosition mark. Otherwise the origin it is
    // shown at meanwhile would be stored as its chosen place.
    if (PlacesApplied() && own->Left() != TStickyNoteFormBounds::NoPosition) {
        own->SetLeft(now.left());
        own->SetTop(now.top());
    }
    own->SetWidth(now.width());
    own->SetHeight(now.height());
    // The stored note is read afresh and gets only the four bounds, so other changes made to it
    // since the window's copy was taken are not overwritten.
    auto stored = TStickyNote::Create(GetStickyNoteID(), false);
    if (stored->IsNew())
        return;
    TStickyNoteFormBounds* bounds = stored->FormBoundsObj();
    if (bounds->Left() == own->Left() && bounds->Top() == own->Top() && bounds->Width() == own->Width() &&
        bounds->Height() == own->Height())
        return;
    bounds->SetLeft(own->Left());
    bounds->SetTop(own->Top());
    bounds->SetWidth(own->Width());
    bounds->SetHeight(own->Height());
    TStickyNoteMapper::ExecuteSaveFormBounds(stored.get());
}

// Compares with the window's own copy, which needs no read of the stored note. Where places are
// not applied, only the size counts. A note without a place yet looks moved here, but the save
// keeps its NoPosition mark.
void TDesktopStickyNoteForm::SaveStickyNoteFormSettingsIfMoved()
{
    TStickyNoteFormBounds* own = FStickyNote->FormBoundsObj();
    const QRect now = geometry();
    const bool placeKnown = !PlacesApplied() || (own->Left() == now.left() && own->Top() == now.top());
    if (placeKnown && own->Width() == now.width() && own->Height() == now.height())
        return;
    SaveStickyNoteFormSettings();
}

void TDesktopStickyNoteForm::EnsureItVisible()
{
    if (PlacesApplied()) {
        // The work area is that of the screen under the window's centre, so a window across two
        // screens is pulled into the one its centre is on.
        const QPoint place = TStickyNoteGeometry::EnsureInWorkArea(geometry(), WorkArea(geometry().center()));
        if (place != pos())
            move(place);
    }
    SaveStickyNoteFormSettings();
}

// Brings the whole window in line with FStickyNote; every path that replaces the copy or alters
// the surroundings ends here. It can run repeatedly, as place and flags are set only when they
// differ.
void TDesktopStickyNoteForm::ApplySettings()
{
    SetFormPosition();
    TqvFont font;
    FStickyNote->FontAssignTo(font);
    setFont(font.Font);
    TStickyNoteSettings* settings = FStickyNote->SettingsObj();
    const std::optional<int> alpha = TStickyNoteGeometry::AlphaOfTransparency(settings->FormTransparency());
    // An alpha of 51 gives an opacity of 0.2; no alpha means a fully opaque window.
    setWindowOpacity(alpha ? *alpha / 255.0 : 1.0);
    ApplyStacking();
    update();
}

// Changing the window flags makes Qt hide the window, so the method stops early when they already
// fit, and otherwise restores the geometry and shows the window again if it was visible.
void TDesktopStickyNoteForm::ApplyStacking()
{
    const bool onTop = FStickyNote->SettingsObj()->AlwaysOnTop();
    const Qt::WindowFlags wanted = Qt::Tool | Qt::FramelessWindowHint |
                                   (onTop ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint);
    if (windowFlags() == wanted)
        return;
    const bool wasVisible = isVisible();
    const QRect place = geometry();
    setWindowFlags(wanted);
    setGeometry(place);
    if (wasVisible)
        show();
}

TStickyNoteHit TDesktopStickyNoteForm::HitAt(const QPoint& APoint) const
{
    return TStickyNoteGeometry::HitTest(APoint, size(), Metrics());
}

void TDesktopStickyNoteForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TStickyNoteSettings* settings = FStickyNote->SettingsObj();
    const TColor back = settings->BackColor();
    // Without the gradient setting both ends have the same colour, which gives a plain background.
    TGraphicsUtils::DrawGradient(painter, back, settings->FormUseGradientBackground() ? clWhite : back, 64, rect(),
                                 TqvGradientDirection::gdFromTopToBottom);
    TqvFont font;
    FStickyNote->FontAssignTo(font);
    painter.setPen(TGraphicsUtils::ColorToQColor(font.Color));
    // The text keeps 4 pixels from each side, so a window 200 wide leaves 192 for it.
    DrawNoteText(painter, font.Font, rect().adjusted(4, 4, -4, -4), FStickyNote->Content());
}

void TDesktopStickyNoteForm::DrawNoteText(QPainter& APainter, const QFont& AFont, const QRect& AArea,
                                          const QString& AText)
{
    // Left and top aligned as the painter's own text drawing lays it out, the
    // text laid out once: its lines as they are when each fits (an auto-sized
    // window fits its lines, and wrapping them again could break one that
    // fits only to the rounded pixel), else wrapped at the width. No mnemonic
    // processing: an ampersand is drawn as it is.
    QString text = AText;
    // QTextLayout breaks lines at the line separator character, not at a newline. Each character
    // is replaced by one other, so a carriage return with a newline becomes a space at the line's
    // end and a break.
    for (QChar& c : text) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    QTextLayout layout(text, AFont, APainter.device());
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(AFont, APainter.device()).leading();
    // Lays out the whole text and returns the width of its widest line. A second call discards the
    // lines of the first, so the layout drawn is the one made last.
    const auto lay = [&](bool AWrap) {
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(AWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        qreal width = 0;
        qreal height = -leading;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping, a line gets a width far beyond any window, so it ends only at a
            // line break.
            line.setLineWidth(AWrap ? std::max<qreal>(0, AArea.width()) : qreal(0x01000000));
            height = std::ceil(height + leading); // lines on whole pixels
            line.setPosition(QPointF(0, height));
            height += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout.endLayout();
        return width;
    };
    // widths rounded as the measure of an auto-sized window rounds them
    if (std::lround(lay(false)) > AArea.width())
        lay(true);
    APainter.save();
    // Lines below the area are cut off, not drawn into the margin.
    APainter.setClipRect(AArea, Qt::IntersectClip);
    APainter.setFont(AFont);
    layout.draw(&APainter, AArea.topLeft());
    APainter.restore();
}

// Offers the move or resize to the window system first and drags by hand only if that is refused.
// While the system does it, FDragging stays false and the release handler stores nothing; the new
// place is written by a later save, such as the one in PrepareMenu or in the destructor.
void TDesktopStickyNoteForm::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    const TStickyNoteHit hit = HitAt(AEvent->position().toPoint());
    QWindow* window = windowHandle();
    const bool systemDoes = window && (hit == TStickyNoteHit::Caption
                                           ? window->startSystemMove()
                                           : window->startSystemResize(TStickyNoteGeometry::EdgesOf(hit)));
    if (systemDoes)
        return;
    FDragging = true;
    FDragHit = hit;
    FDragStart = AEvent->globalPosition().toPoint();
    // Each move is worked out from this starting geometry, so rounding and limits do not add up
    // over a drag.
    FDragGeometry = geometry();
}

void TDesktopStickyNoteForm::mouseMoveEvent(QMouseEvent* AEvent)
{
    // Without a drag of its own the window only shows which kind of resize the spot under the
    // mouse offers.
    if (!FDragging) {
        switch (HitAt(AEvent->position().toPoint())) {
        case TStickyNoteHit::Caption:
            unsetCursor();
            break;
        case TStickyNoteHit::TopLeft:
        case TStickyNoteHit::BottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case TStickyNoteHit::TopRight:
        case TStickyNoteHit::BottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case TStickyNoteHit::Top:
        case TStickyNoteHit::Bottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case TStickyNoteHit::Left:
        case TStickyNoteHit::Right:
            setCursor(Qt::SizeHorCursor);
            break;
        }
        return;
    }
    const QPoint delta = AEvent->globalPosition().toPoint() - FDragStart;
    QRect g = FDragGeometry;
    if (FDragHit == TStickyNoteHit::Caption) {
        g.translate(delta);
    } else {
        // A corner yields two edges, so two of the tests below apply at once, while the opposite
        // edges stay where they are.
        const Qt::Edges edges = TStickyNoteGeometry::EdgesOf(FDragHit);
        // QRect's right is left plus width minus 1, so a distance of 9 keeps 10 pixels. With left
        // 100 and right 299, dragging the left edge by 250 gives 290 instead of 350, and a width
        // of 10.
        if (edges & Qt::LeftEdge)
            g.setLeft(std::min(g.left() + delta.x(), g.right() - 9));
        if (edges & Qt::RightEdge)
            g.setRight(std::max(g.right() + delta.x(), g.left() + 9));
        if (edges & Qt::TopEdge)
            g.setTop(std::min(g.top() + delta.y(), g.bottom() - 9));
        if (edges & Qt::BottomEdge)
            g.setBottom(std::max(g.bottom() + delta.y(), g.top() + 9));
    }
    setGeometry(g);
}

void TDesktopStickyNoteForm::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Ends a drag done by hand and stores its result once, not at every move.
    if (AEvent->button() == Qt::LeftButton && FDragging) {
        FDragging = false;
        SaveStickyNoteFormSettings();
        return;
    }
    if (AEvent->button() == Qt::RightButton && HitAt(AEvent->position().toPoint()) == TStickyNoteHit::Caption) {
        // Creates the menu on first use, so it has to come before FpmMain is used.
        PrepareMenu();
        FpmMain->popup(AEvent->globalPosition().toPoint());
    }
}

void TDesktopStickyNoteForm::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // Goes through the action, so a double click does just what the menu's Edit item does.
    if (AEvent->button() == Qt::LeftButton && HitAt(AEvent->position().toPoint()) == TStickyNoteHit::Caption)
        actProperties()->trigger();
}

void TDesktopStickyNoteForm::keyPressEvent(QKeyEvent*)
{
    // not a dialog: Escape and Enter do not close the note
}

// Makes the actions and the menu with its two submenus, which are still empty afterwards;
// EnsureMenu fills them next.
void TDesktopStickyNoteForm::CreateActions()
{
    // Serves the actions that simply call one method. The pointer is taken by reference, so the
    // new action lands in the member itself.
    auto make = [this](QAction*& AAction, const char* AName, const QString& ACaption, bool ACheckable,
                       void (TDesktopStickyNoteForm::*AHandler)()) {
        AAction = new QAction(ACaption, this);
        AAction->setObjectName(QString::fromLatin1(AName));
        AAction->setCheckable(ACheckable);
        TUIUtils::ConnectGuarded(AAction, &QAction::triggered, this, [this, AHandler] { (this->*AHandler)(); });
    };
    make(FactProperties, "actProperties", tr("&Edit"), false, &TDesktopStickyNoteForm::EditNote);
    make(FactDelete, "actDelete", tr("&Delete"), false, &TDesktopStickyNoteForm::DeleteNote);
    make(FactNew, "actNew", tr("&New Desktop Note"), false, &TDesktopStickyNoteForm::NewNote);
    make(FactFont, "actFont", tr("&Font..."), false, &TDesktopStickyNoteForm::ChooseFont);
    FactShowOnDesktop = new QAction(tr("&Show on desktop"), this);
    FactShowOnDesktop->setObjectName(QStringLiteral("actShowOnDesktop"));
    FactShowOnDesktop->setCheckable(true);
    // Clears the setting instead of toggling it, since the menu belongs to a note that is already
    // on the desktop.
    TUIUtils::ConnectGuarded(FactShowOnDesktop, &QAction::triggered, this,
                             [this] { ChangeNote([](TStickyNote* ANote) { ANote->SetShowOnDesktop(false); }); });
    FactAutosize = new QAction(tr("&Autosize"), this);
    FactAutosize->setObjectName(QStringLiteral("actAutosize"));
    FactAutosize->setCheckable(true);
    // Toggles the value of the note just read, not the action's check mark, which could be behind
    // the stored state. The two toggles below do the same.
    TUIUtils::ConnectGuarded(FactAutosize, &QAction::triggered, this, [this] {
        ChangeNote([](TStickyNote* ANote) { ANote->SetAutoSize(!ANote->AutoSize()); });
    });
    FactGradientBackground = new QAction(tr("&Use gradient background"), this);
    FactGradientBackground->setObjectName(QStringLiteral("actGradientBackground"));
    FactGradientBackground->setCheckable(true);
    TUIUtils::ConnectGuarded(FactGradientBackground, &QAction::triggered, this, [this] {
        ChangeNote([](TStickyNote* ANote) {
            ANote->SettingsObj()->SetFormUseGradientBackground(!ANote->SettingsObj()->FormUseGradientBackground());
        });
    });
    FactAlwaysOnTop = new QAction(tr("Always &on top"), this);
    FactAlwaysOnTop->setObjectName(QStringLiteral("actAlwaysOnTop"));
    FactAlwaysOnTop->setCheckable(true);
    TUIUtils::ConnectGuarded(FactAlwaysOnTop, &QAction::triggered, this, [this] {
        ChangeNote([](TStickyNote* ANote) {
            ANote->SettingsObj()->SetAlwaysOnTop(!ANote->SettingsObj()->AlwaysOnTop());
        });
    });

    FpmMain = new QMenu(this);
    FpmMain->setObjectName(QStringLiteral("pmMain"));
    FpmMain->addAction(FactProperties);
    FpmMain->addAction(FactDelete);
    FpmMain->addAction(FactNew);
    FpmMain->addSeparator();
    FpmMain->addAction(FactFont);
    FsiBackColor = FpmMain->addMenu(tr("&Background Color"));
    FsiBackColor->setObjectName(QStringLiteral("siBackColor"));
    FsiTransparency = FpmMain->addMenu(tr("&Transparency"));
    FsiTransparency->setObjectName(QStringLiteral("siTransparency"));
    // The marks are set each time the submenu opens, by comparing each action's data with the
    // note's transparency, so they hold after any change.
    TUIUtils::ConnectGuarded(FsiTransparency, &QMenu::aboutToShow, this, [this] {
        const int transparency = FStickyNote->SettingsObj()->FormTransparency();
        for (QAction* action : FsiTransparency->actions())
            action->setChecked(action->data().toInt() == transparency);
    });
    FpmMain->addSeparator();
    FpmMain->addAction(FactGradientBackground);
    FpmMain->addAction(FactShowOnDesktop);
    FpmMain->addAction(FactAlwaysOnTop);
    FpmMain->addAction(FactAutosize);
    // PrepareMenu thus runs a second time for a menu opened by a right click. That costs little,
    // as the save stops when the bounds are unchanged.
    TUIUtils::ConnectGuarded(FpmMain, &QMenu::aboutToShow, this, &TDesktopStickyNoteForm::PrepareMenu);
}

// Runs when the menu is made and again when the language changes. Each action carries its
// transparency value as data, so the handler does not depend on the item's text.
void TDesktopStickyNoteForm::FillTransparencyMenu()
{
    TStickyNoteUtilsUI::AddFormTransparencyMenuItems(FsiTransparency, [this](QAction* AAction) {
        SetTransparency(AAction->data().toInt());
    });
}

void TDesktopStickyNoteForm::FillBackColorMenu()
{
    // a colour picker on the note's colour; a changed note sets it again
    // (the picker stays: its own choice may be what changed the note)
    if (!FColorPicker) {
        FsiBackColor->clear();
        FColorPicker = new TqvColorPicker(FsiBackColor);
        FColorPicker->setObjectName(QStringLiteral("ColorPicker"));
        FColorPicker->SetShowColorHints(false);
        auto* item = new QWidgetAction(FsiBackColor);
        item->setObjectName(QStringLiteral("ciBackColor"));
        item->setDefaultWidget(FColorPicker);
        FsiBackColor->addAction(item);
        TUIUtils::ConnectGuarded(FColorPicker, &TqvColorPicker::ColorPicked, this,
                                 [this] { SetBackColor(FColorPicker->Color()); });
    }
    FColorPicker->SetColor(FStickyNote->SettingsObj()->BackColor());
}

// Builds the menu when it is first needed, so notes that are only looked at do without it. FpmMain
// serves as the mark that it is done.
void TDesktopStickyNoteForm::EnsureMenu()
{
    if (FpmMain)
        return;
    // Must come first: the two fill methods put their items into the submenus made here.
    CreateActions();
    FillTransparencyMenu();
    FillBackColorMenu();
    // the texts of a chosen language reach the new items as they reach a
    // form's own at its making
    if (Constructed())
        Localize();
}

// Stores the window's place, then sets the check marks from the window's copy of the note.
void TDesktopStickyNoteForm::PrepareMenu()
{
    EnsureMenu();
    SaveStickyNoteFormSettings();
    FactShowOnDesktop->setChecked(FStickyNote->ShowOnDesktop());
    const bool autoSize = FStickyNote->AutoSize();
    FactAutosize->setChecked(autoSize);
    // The item is offered only while autosize is off; the menu has no way to turn it off again.
    FactAutosize->setVisible(!autoSize);
    FactGradientBackground->setChecked(FStickyNote->SettingsObj()->FormUseGradientBackground());
    FactAlwaysOnTop->setChecked(FStickyNote->SettingsObj()->AlwaysOnTop());
}

void TDesktopStickyNoteForm::SetBackColor(TColor AColor)
{
    ChangeNote([AColor](TStickyNote* ANote) { ANote->SettingsObj()->SetBackColor(AColor); });
}

void TDesktopStickyNoteForm::SetTransparency(int ATransparency)
{
    ChangeNote([ATransparency](TStickyNote* ANote) { ANote->SettingsObj()->SetFormTransparency(ATransparency); });
}

// Applies a change to a fresh read of the stored note and saves it, leaving FStickyNote alone. The
// window's bounds are stored first, so the note read next already has them and the save does not
// bring back an old place.
void TDesktopStickyNoteForm::ChangeNote(const std::function<void(TStickyNote*)>& AChange)
{
    SaveStickyNoteFormSettings();
    auto note = TStickyNote::Create(GetStickyNoteID(), false);
    // Nothing is stored under the key, so there is no note to change.
    if (note->IsNew())
        return;
    AChange(note.get());
    note->Save();
}

void TDesktopStickyNoteForm::EditNote()
{
    // Stored before the editor opens, so that it reads the note with its present bounds.
    SaveStickyNoteFormSettings();
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(TStickyNote::InfoClass(), GetStickyNoteID()));
}

// Asks first and then leaves the deletion to the manager; without a manager nothing happens, and
// the window does not close itself here.
void TDesktopStickyNoteForm::DeleteNote()
{
    if (!TXoOpPrompts::ConfirmDeleteInStickyNoteForm(FStickyNote->DisplayName()))
        return;
    if (IDesktopStickyNoteManager* manager = IDesktopStickyNoteManager::Sole())
        manager->DeleteDesktopStickyNote(GetStickyNoteID());
}

void TDesktopStickyNoteForm::NewNote()
{
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TStickyNote::InfoClass()));
}

void TDesktopStickyNoteForm::ChooseFont()
{
    TqvFont font;
    FStickyNote->FontAssignTo(font);
    TqvFontDialog dialog(this);
    dialog.SetFont(font.Font);
    if (!dialog.Execute())
        return;
    // Only the font itself is replaced in the note's own font record, so the text colour kept
    // beside it survives.
    font.Font = dialog.Font();
    ChangeNote([font](TStickyNote* ANote) { ANote->SetFont(font); });
}

// Takes over a changed note as the window's new copy. Other objects, other notes, and a note no
// longer meant for the desktop are ignored, so a window is not closed from here.
void TDesktopStickyNoteForm::DomainUpdated(TDomainObject* AObject)
{
    auto* note = dynamic_cast<TStickyNote*>(AObject);
    if (!note || note->Key() != GetStickyNoteID() || !note->ShowOnDesktop())
        return;
    const bool autoSize = note->AutoSize();
    auto copy = TStickyNote::Create(note, false);
    TStickyNoteFormBounds* bounds = copy->FormBoundsObj();
    // The window stays where it is now, whatever place the changed note holds, unless the current
    // copy still waits to be placed; then the note's own place is used. Having no frame, the
    // window's x() and y() agree with its geometry.
    if (PlacesApplied() && !FStickyNote->NeedSetPosition()) {
        bounds->SetLeft(x());
        bounds->SetTop(y());
    }
    // With autosize the size comes from the note; without it the window keeps the size it has.
    if (!autoSize) {
        bounds->SetWidth(width());
        bounds->SetHeight(height());
    }
    // The copy must be swapped before the colour menu and ApplySettings, which both read
    // FStickyNote.
    FStickyNote = std::move(copy);
    // The submenu exists only once the menu has been made; until then there is no picker to bring
    // up to date.
    if (FsiBackColor)
        FillBackColorMenu();
    ApplySettings();
}

void TDesktopStickyNoteForm::AppLanguageChanged()
{
    // A menu not made yet needs no refill, as EnsureMenu will fill it in the language then in use.
    if (FsiTransparency)
        FillTransparencyMenu();
    ApplySettings();
}

void TDesktopStickyNoteForm::DpiChanged(int AOldPPI, int ANewPPI)
{
    // The base goes first, so that the note's own bounds and font are what the window ends up
    // with.
    TqvBaseForm::DpiChanged(AOldPPI, ANewPPI);
    ApplySettings();
}

#include "moc_DesktopStickyNoteFrm.cpp"
