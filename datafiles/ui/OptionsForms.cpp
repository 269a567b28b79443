// The widget side of the user options: window bounds stored and restored
// through the plain arithmetic of FormBounds, and fonts.

#include "OptionsForms.h"

#include "FormBounds.h"
#include "Options.h"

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

void TOptionsForms::SaveFormBoundsToOptions(TOptions& AOptions, QWidget* AForm)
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
