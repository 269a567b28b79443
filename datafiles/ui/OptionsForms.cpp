// The widget side of the user options: window bounds stored and restored
// through the plain arithmetic of FormBounds, and fonts.

#include "OptionsForms.h"

#include "FormBounds.h"
#include "Options.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

QString FormKey(const QWidget* AForm)
{
    return QString::fromLatin1(AForm->metaObject()->className());
}

bool IsSizeable(const QWidget* AForm)
{
    return AForm->minimumSize() != AForm->maximumSize() &&
           !AForm->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// The system font, then the stored text when there is one.
void ApplyStoredFont(const QString& AText, TqvFont& AFont)
{
    TFontUtils::AssignSystemFontTo(AFont.Font);
    if (!AText.isEmpty())
        TFontUtils::StringToFont(AText, AFont, true);
}

QScreen* ScreenOf(const QWidget* AForm)
{
    QScreen* screen = AForm->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

int CaptionHeight(const QWidget* AForm)
{
    return AForm->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AForm);
}

// Where the client area sits in the frame: (0, 0) until a window manager put
// a frame around the window.
QPoint FrameOffset(const QWidget* AForm)
{
    return AForm->geometry().topLeft() - AForm->pos();
}

// The frame's edges around the client area: those the window has once it is
// shown in a frame, else a title bar's height above it.
QMargins FrameMargins(const QWidget* AForm)
{
    const QRect frame = AForm->frameGeometry();
    const QRect client = AForm->geometry();
    if (AForm->testAttribute(Qt::WA_WState_Created) && frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    return QMargins(0, CaptionHeight(AForm), 0, 0);
}

// The screen whose work area a window at ABounds belongs in: the one under
// its middle, else the one it shares the most with, else its own.
QScreen* ScreenFor(const QWidget* AForm, const QRect& ABounds)
{
    if (QScreen* screen = QGuiApplication::screenAt(ABounds.center()))
        return screen;
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(ABounds);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : ScreenOf(AForm);
}

// Places the window by its frame: ABounds holds the frame's corner and the
// client area's size. The frame goes wholly inside the work area of its
// screen (a sizeable window shrinks to fit), and the window is moved by its
// frame, so a window manager puts the title bar there, not the client area.
void PlaceFrame(QWidget* AForm, const QRect& ABounds, bool ASizeable)
{
    const QMargins margins = FrameMargins(AForm);
    const QRect frame(ABounds.topLeft(), ABounds.size().grownBy(margins));
    QScreen* screen = ScreenFor(AForm, frame);
    const QRect fitted = screen ? TFormBounds::FitFrame(frame, screen->availableGeometry()) : frame;
    if (ASizeable)
        AForm->resize(fitted.size().shrunkBy(margins));
    AForm->move(fitted.topLeft());
}

// Before a window is first shown its frame is a guess (a title bar's height
// above it); once it shows in the frame the window manager gave it, a frame
// that reaches past the work area after all is put inside. Goes with that
// first real frame, or with the window.
class TFrameFitter : public QObject {
public:
    TFrameFitter(QWidget* AForm, bool ASizeable) : QObject(AForm), FForm(AForm), FSizeable(ASizeable)
    {
        setObjectName(Name());
        AForm->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("qvFrameFitter"); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        const QEvent::Type type = AEvent->type();
        if (AWatched != FForm || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return false;
        if (!FForm->isVisible() || FForm->frameGeometry() == FForm->geometry())
            return false;
        FForm->removeEventFilter(this);
        deleteLater();
        if (!(FForm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            PlaceFrame(FForm, QRect(FForm->pos(), FForm->size()), FSizeable);
        return false;
    }

private:
    QWidget* FForm;
    bool FSizeable;
};

// A window maximised before it was first shown keeps, as the place it returns
// to, the rectangle it was placed at: the frame's corner, not the client
// area's (the toolkit moves only the client area into the frame as it shows).
// Remembers that place while the window stays maximised or minimised; the
// window's own normal place counts again once the user restores it, or once
// it is maximised again from another place.
class TRestorePlace : public QObject {
public:
    TRestorePlace(QWidget* AForm, const QRect& ABounds)
        : QObject(AForm), FForm(AForm), FBounds(ABounds), FNormal(AForm->normalGeometry())
    {
        setObjectName(Name());
        AForm->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("qvRestorePlace"); }
    static TRestorePlace* Of(const QWidget* AForm)
    {
        return AForm->findChild<TRestorePlace*>(Name(), Qt::FindDirectChildrenOnly);
    }
    // The frame's corner and the client area's size the window returns to,
    // when the toolkit's normal place still is the one set at its placing.
    bool Bounds(QRect& ABounds) const
    {
        if (FForm->normalGeometry() != FNormal)
            return false;
        ABounds = FBounds;
        return true;
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FForm && AEvent->type() == QEvent::WindowStateChange &&
            !(FForm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            FForm->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* FForm;
    QRect FBounds;
    QRect FNormal;
};

void PlaceFrameUntilShown(QWidget* AForm, const QRect& ABounds, bool ASizeable)
{
    PlaceFrame(AForm, ABounds, ASizeable);
    if ((!AForm->isVisible() || AForm->frameGeometry() == AForm->geometry()) &&
        !AForm->findChild<QObject*>(TFrameFitter::Name(), Qt::FindDirectChildrenOnly))
        new TFrameFitter(AForm, ASizeable);
}

} // namespace

void TOptionsForms::SaveFormBoundsToOptions(TOptions& AOptions, QWidget* AForm)
{
    if (!AForm)
        return;
    // a window never shown nor placed has no place of its own yet: storing
    // its made-up one would pin it there (the window manager places it)
    if (!AForm->testAttribute(Qt::WA_Moved) && !AForm->testAttribute(Qt::WA_WState_Created))
        return;
    const Qt::WindowStates state = AForm->windowState();
    int windowState = TFormBounds::wsNormal;
    // the frame's corner and the client area's size
    QRect bounds(AForm->pos(), AForm->size());
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The place the window returns to when it is restored.
        const QRect normal = AForm->normalGeometry();
        const TRestorePlace* placed = TRestorePlace::Of(AForm);
        if (!(placed && placed->Bounds(bounds)) && normal.isValid())
            bounds = QRect(normal.topLeft() - FrameOffset(AForm), normal.size());
        if (state & Qt::WindowMaximized)
            windowState = TFormBounds::wsMaximized;
    }
    AOptions.SetFormBounds(FormKey(AForm), windowState, bounds.left(), bounds.top(), bounds.width(), bounds.height(),
                           AForm->logicalDpiY());
}

void TOptionsForms::LoadFormBoundsByOptions(TOptions& AOptions, QWidget* AForm, bool AIsMainForm)
{
    if (!AForm)
        return;
    const TFormBounds stored =
        TFormBounds::Parse(AOptions.IniFile().ReadString(QStringLiteral("FormBounds"), FormKey(AForm), QString()));
    QScreen* screen = ScreenOf(AForm);
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const QRect workArea = screen ? screen->availableGeometry() : desktop;
    const bool sizeable = IsSizeable(AForm);
    const int captionHeight = CaptionHeight(AForm);
    if (stored.HasBounds()) {
        const TFormBounds scaled = stored.ScaledTo(AForm->logicalDpiY());
        QRect bounds = scaled.Rect();
        if (!sizeable)
            bounds.setSize(AForm->size());
        PlaceFrameUntilShown(AForm, TFormBounds::Clamp(bounds, desktop, captionHeight), sizeable);
    } else if (AIsMainForm) {
        PlaceFrameUntilShown(AForm, TFormBounds::DefaultMainFormRect(workArea), sizeable);
    }
    if (stored.WindowState == TFormBounds::wsMaximized || (AIsMainForm && !stored.HasBounds())) {
        // placed, not yet shown: its corner is the frame's
        const bool placedUnshown = !AForm->testAttribute(Qt::WA_WState_Created) &&
                                   !(AForm->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        const QRect placed(AForm->pos(), AForm->size());
        AForm->setWindowState(AForm->windowState() | Qt::WindowMaximized);
        if (placedUnshown && !TRestorePlace::Of(AForm))
            new TRestorePlace(AForm, placed);
    }
}

// ---------------------------------------------------------------------------
// Fonts

void TOptionsForms::GetDefaultCommentFont(const TOptions& AOptions, TqvFont& AFont)
{
    ApplyStoredFont(AOptions.DefaultCommentFontString(), AFont);
}

void TOptionsForms::SetDefaultCommentFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetDefaultCommentFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetDefaultNoteFont(const TOptions& AOptions, TqvFont& AFont)
{
    ApplyStoredFont(AOptions.DefaultNoteFontString(), AFont);
}

void TOptionsForms::SetDefaultNoteFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetDefaultNoteFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetDefaultDiaryFont(const TOptions& AOptions, TqvFont& AFont)
{
    ApplyStoredFont(AOptions.DefaultDiaryFontString(), AFont);
}

void TOptionsForms::SetDefaultDiaryFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetDefaultDiaryFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetDefaultStickyNoteFont(const TOptions& AOptions, TqvFont& AFont)
{
    ApplyStoredFont(AOptions.DefaultStickyNoteFontString(), AFont);
}

void TOptionsForms::SetDefaultStickyNoteFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetDefaultStickyNoteFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetFolderFont(const TOptions&, TqvFont&) {}

void TOptionsForms::SetFolderFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetFolderFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetRecordListFont(const TOptions&, TqvFont&) {}

QFont TOptionsForms::RecordListFont(const QFont& ACurrent)
{
    TOptions* options = TOptions::Sole(false);
    if (!options)
        return ACurrent;
    TqvFont font;
    font.Font = ACurrent;
    GetRecordListFont(*options, font);
    return font.Font;
}

void TOptionsForms::SetRecordListFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetRecordListFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetRecordDetailsFont(const TOptions&, TqvFont&) {}

void TOptionsForms::SetRecordDetailsFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetRecordDetailsFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetReminderListFont(const TOptions&, TqvFont&) {}

void TOptionsForms::SetReminderListFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetReminderListFontString(TFontUtils::FontToString(AFont, true));
}

void TOptionsForms::GetCalendarFont(const TOptions&, TqvFont&) {}

void TOptionsForms::SetCalendarFont(TOptions& AOptions, const TqvFont& AFont)
{
    AOptions.SetCalendarFontString(TFontUtils::FontToString(AFont, true));
}
