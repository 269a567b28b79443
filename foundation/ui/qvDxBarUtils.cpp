#include "qvDxBarUtils.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Pauses painting of a bar and resumes it, also on failure.
struct TUpdateBracket {
    // Only the bar's own switch is put back: inside a parent whose updates are
    // off the bar answers false without having been switched off itself.
    explicit TUpdateBracket(QWidget* ABar) : Bar(ABar), WasEnabled(!ABar->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        Bar->setUpdatesEnabled(false);
    }
    ~TUpdateBracket() { Bar->setUpdatesEnabled(WasEnabled); }
    QWidget* Bar;
    bool WasEnabled;
};

// The buttons of a toolbar that show a caption: their style shows text, or
// their action has no image.
QList<QToolButton*> CaptionButtons(QWidget* ABar)
{
    QList<QToolButton*> buttons;
    auto* toolBar = qobject_cast<QToolBar*>(ABar);
    if (!toolBar)
        return buttons;
    for (QAction* action : toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        if (!button)
            continue;
        if (button->toolButtonStyle() != Qt::ToolButtonIconOnly || action->icon().isNull())
            buttons << button;
    }
    return buttons;
}

} // namespace

void TqvDxBarUtils::Clear(QWidget* ABar, bool AFreeItems)
{
    if (!ABar)
        return;
    TUpdateBracket bracket(ABar);
    const QList<QAction*> actions = ABar->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i)
        if (AFreeItems)
            delete actions[i];
        else
            ABar->removeAction(actions[i]);
}

void TqvDxBarUtils::Delete(QWidget* ABar, int AIndex, bool AFreeItem)
{
    if (!ABar)
        return;
    QAction* action = ABar->actions().value(AIndex);
    if (!action)
        return;
    if (AFreeItem)
        delete action;
    else
        ABar->removeAction(action);
}

int TqvDxBarUtils::IndexOf(const QWidget* ABar, const QAction* AItem)
{
    return ABar ? static_cast<int>(ABar->actions().indexOf(const_cast<QAction*>(AItem))) : -1;
}

bool TqvDxBarUtils::GetVisible(const QAction* AItem)
{
    return AItem && AItem->isVisible();
}

void TqvDxBarUtils::SetVisible(QAction* AItem, bool AVisible)
{
    if (AItem)
        AItem->setVisible(AVisible);
}

QString TqvDxBarUtils::StripHotKeyText(const QString& ACaption)
{
    QString result;
    result.reserve(ACaption.size());
    for (qsizetype i = 0; i < ACaption.size(); ++i) {
        if (ACaption[i] != QLatin1Char('&')) {
            result += ACaption[i];
        } else if (i + 1 < ACaption.size() && ACaption[i + 1] == QLatin1Char('&')) {
            result += QLatin1Char('&');
            ++i;
        }
    }
    return result;
}

void TqvDxBarUtils::StripHotKey(QWidget* ABar)
{
    if (!ABar)
        return;
    TUpdateBracket bracket(ABar);
    for (QToolButton* button : CaptionButtons(ABar))
        button->setText(StripHotKeyText(button->defaultAction() ? button->defaultAction()->text() : button->text()));
}

void TqvDxBarUtils::UnStripHotKey(QWidget* ABar)
{
    if (!ABar)
        return;
    TUpdateBracket bracket(ABar);
    for (QToolButton* button : CaptionButtons(ABar))
        if (QAction* action = button->defaultAction())
            button->setText(action->text());
}

void TqvDxBarUtils::UpdateFont(QWidget* ABar, const QFont& AFont)
{
    if (!ABar)
        return;
    QFont font = ABar->font();
    font.setFamily(AFont.family());
    if (AFont.pixelSize() > 0)
        font.setPixelSize(AFont.pixelSize());
    else
        font.setPointSizeF(AFont.pointSizeF());
    ABar->setFont(font);
}
