// The widget side of the user options: window bounds stored and restored
// through the plain arithmetic of FormBounds, and fonts.

#include "FormBounds.h"
#include "Options.h"
#include "qvFontUtils.h"

#include <QApplication>
#include <QGuiApplication>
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

} // namespace

void TOptions::SaveFormBoundsToOptions(QWidget* AForm)
{
    if (!AForm)
        return;
    const Qt::WindowStates state = AForm->windowState();
    int windowState = TFormBounds::wsNormal;
    QRect bounds = AForm->geometry();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The place the window returns to when it is restored.
        if (AForm->normalGeometry().isValid())
            bounds = AForm->normalGeometry();
        if (state & Qt::WindowMaximized)
            windowState = TFormBounds::wsMaximized;
    }
    SetFormBounds(FormKey(AForm), windowState, bounds.left(), bounds.top(), bounds.width(), bounds.height(),
                  AForm->logicalDpiY());
}

void TOptions::LoadFormBoundsByOptions(QWidget* AForm, bool AIsMainForm)
{
    if (!AForm)
        return;
    const TFormBounds stored =
        TFormBounds::Parse(IniFile().ReadString(QStringLiteral("FormBounds"), FormKey(AForm), QString()));
    QScreen* screen = ScreenOf(AForm);
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const QRect workArea = screen ? screen->availableGeometry() : desktop;
    const bool sizeable = IsSizeable(AForm);
    const int captionHeight = AForm->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AForm);
    if (stored.HasBounds()) {
        const TFormBounds scaled = stored.ScaledTo(AForm->logicalDpiY());
        QRect bounds = scaled.Rect();
        if (!sizeable)
            bounds.setSize(AForm->size());
        AForm->setGeometry(TFormBounds::Clamp(bounds, desktop, captionHeight));
    } else if (AIsMainForm) {
        AForm->setGeometry(TFormBounds::Clamp(TFormBounds::DefaultMainFormRect(workArea), desktop, captionHeight));
    }
    if (stored.WindowState == TFormBounds::wsMaximized || (AIsMainForm && !stored.HasBounds()))
        AForm->setWindowState(AForm->windowState() | Qt::WindowMaximized);
}

// ---------------------------------------------------------------------------
// Fonts

void TOptions::GetDefaultCommentFont(TqvFont& AFont) const
{
    ApplyStoredFont(DefaultCommentFontString(), AFont);
}

void TOptions::SetDefaultCommentFont(const TqvFont& AFont)
{
    SetDefaultCommentFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetDefaultNoteFont(TqvFont& AFont) const
{
    ApplyStoredFont(DefaultNoteFontString(), AFont);
}

void TOptions::SetDefaultNoteFont(const TqvFont& AFont)
{
    SetDefaultNoteFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetDefaultDiaryFont(TqvFont& AFont) const
{
    ApplyStoredFont(DefaultDiaryFontString(), AFont);
}

void TOptions::SetDefaultDiaryFont(const TqvFont& AFont)
{
    SetDefaultDiaryFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetDefaultStickyNoteFont(TqvFont& AFont) const
{
    ApplyStoredFont(DefaultStickyNoteFontString(), AFont);
}

void TOptions::SetDefaultStickyNoteFont(const TqvFont& AFont)
{
    SetDefaultStickyNoteFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetFolderFont(TqvFont&) const {}

void TOptions::SetFolderFont(const TqvFont& AFont)
{
    SetFolderFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetRecordListFont(TqvFont&) const {}

void TOptions::SetRecordListFont(const TqvFont& AFont)
{
    SetRecordListFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetRecordDetailsFont(TqvFont&) const {}

void TOptions::SetRecordDetailsFont(const TqvFont& AFont)
{
    SetRecordDetailsFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetReminderListFont(TqvFont&) const {}

void TOptions::SetReminderListFont(const TqvFont& AFont)
{
    SetReminderListFontString(TFontUtils::FontToString(AFont, true));
}

void TOptions::GetCalendarFont(TqvFont&) const {}

void TOptions::SetCalendarFont(const TqvFont& AFont)
{
    SetCalendarFontString(TFontUtils::FontToString(AFont, true));
}
