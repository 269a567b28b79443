/*
 * A navigation bar that shows the control of one active group under a header, with a button for
 * each visible group below: the first ones large in a column, the rest small in an overflow row.
 * Groups pass changes of caption, visibility and position to their bar. These, like a new button
 * count, lead to Relayout, which places the buttons afresh and ends in UpdateActiveView. Switching
 * goes through SetActiveGroup, where OnActiveGroupChanging can refuse. Check marks, header and
 * shown control are derived from FActiveGroup in UpdateActiveView.
 */
#include "qvNavBar.h"

#include "qvUIUtils.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int LargeButtonHeight = 30;
constexpr int SmallImageSize = 16;
constexpr int LargeImageSize = 24;

} // namespace

// ----- TqvNavBarGroup

TqvNavBarGroup::TqvNavBarGroup(TqvNavBar* ANavBar, const QString& AName, const QString& ACaption, int ATag)
    : QObject(ANavBar), FNavBar(ANavBar), FCaption(ACaption), FTag(ATag)
{
    setObjectName(AName);
}

void TqvNavBarGroup::SetCaption(const QString& AValue)
{
    FCaption = AValue;
    FNavBar->Relayout();
}

void TqvNavBarGroup::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    // Hiding the active group takes away its buttons only; it stays active, with its control and
    // header shown, until another group is activated.
    FNavBar->Relayout();
}

int TqvNavBarGroup::Index() const
{
    return FNavBar->IndexOf(this);
}

void TqvNavBarGroup::SetIndex(int AValue)
{
    // The position counts hidden groups as well.
    FNavBar->MoveGroup(this, AValue);
}

// ----- TqvNavBar

TqvNavBar::TqvNavBar(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FHeader = new QLabel(this);
    FHeader->setObjectName(QStringLiteral("NavBarHeader"));
    FHeader->setTextFormat(Qt::PlainText);
    FHeader->setMargin(4);
    QFont bold = FHeader->font();
    bold.setBold(true);
    FHeader->setFont(bold);
    layout->addWidget(FHeader);
    FControls = new QStackedWidget(this);
    FControls->setObjectName(QStringLiteral("NavBarGroupControls"));
    layout->addWidget(FControls, 1);
    FLargePanel = new QWidget(this);
    FLargePanel->setObjectName(QStringLiteral("NavBarLargeButtons"));
    FLargeLayout = new QVBoxLayout(FLargePanel);
    FLargeLayout->setContentsMargins(0, 0, 0, 0);
    FLargeLayout->setSpacing(1);
    layout->addWidget(FLargePanel);
    FOverflowPanel = new QWidget(this);
    FOverflowPanel->setObjectName(QStringLiteral("NavBarOverflowPanel"));
    FOverflowLayout = new QHBoxLayout(FOverflowPanel);
    FOverflowLayout->setContentsMargins(2, 2, 2, 2);
    FOverflowLayout->setSpacing(1);
    // The stretch stays the first item, as Relayout removes only buttons; it pushes the small
    // buttons to the right.
    FOverflowLayout->addStretch(1);
    layout->addWidget(FOverflowPanel);
}

TqvNavBarGroup* TqvNavBar::AddGroup(const QString& AName, const QString& ACaption, int ATag)
{
    auto* group = new TqvNavBarGroup(this, AName, ACaption, ATag);
    group->FControl = new QWidget(FControls);
    group->FControl->setObjectName(AName + QStringLiteral("Control"));
    // The white Window colour set below is painted only because the background is filled
    // automatically.
    group->FControl->setAutoFillBackground(true);
    QPalette palette = group->FControl->palette();
    palette.setColor(QPalette::Window, Qt::white);
    group->FControl->setPalette(palette);
    auto* hostLayout = new QVBoxLayout(group->FControl);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    FControls->addWidget(group->FControl);

    group->FLargeButton = new QToolButton(FLargePanel);
    group->FLargeButton->setObjectName(AName + QStringLiteral("Button"));
    group->FLargeButton->setCheckable(true);
    group->FLargeButton->setAutoRaise(true);
    group->FLargeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group->FLargeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->FLargeButton->setMinimumHeight(LargeButtonHeight);
    TUIUtils::ConnectGuarded(group->FLargeButton, &QToolButton::clicked, this, [this, group] { ButtonClicked(group); });
    group->FSmallButton = new QToolButton(FOverflowPanel);
    group->FSmallButton->setObjectName(AName + QStringLiteral("SmallButton"));
    group->FSmallButton->setCheckable(true);
    group->FSmallButton->setAutoRaise(true);
    TUIUtils::ConnectGuarded(group->FSmallButton, &QToolButton::clicked, this, [this, group] { ButtonClicked(group); });
    // Must come before Relayout, which walks FGroups to place the new buttons. The group is not
    // made active here.
    FGroups << group;
    Relayout();
    return group;
}

TqvNavBarGroup* TqvNavBar::GroupByName(const QString& AName) const
{
    for (TqvNavBarGroup* group : FGroups)
        if (group->objectName().compare(AName, Qt::CaseInsensitive) == 0)
            return group;
    return nullptr;
}

TqvNavBarGroup* TqvNavBar::GroupByTag(int ATag) const
{
    // With equal tags the first group in bar order wins, and MoveGroup can change that order.
    for (TqvNavBarGroup* group : FGroups)
        if (group->Tag() == ATag)
            return group;
    return nullptr;
}

void TqvNavBar::MoveGroup(TqvNavBarGroup* AGroup, int AIndex)
{
    const int from = FGroups.indexOf(AGroup);
    if (from < 0)
        return;
    // With 4 groups, 9 becomes 3 and -2 becomes 0. The group was found, so the list is not empty
    // and the upper bound is at least 0.
    const int to = std::clamp(AIndex, 0, static_cast<int>(FGroups.size()) - 1);
    if (from == to)
        return;
    FGroups.move(from, to);
    Relayout();
}

QList<TqvNavBarGroup*> TqvNavBar::VisibleGroups() const
{
    QList<TqvNavBarGroup*> result;
    for (TqvNavBarGroup* group : FGroups)
        if (group->Visible())
            result << group;
    return result;
}

bool TqvNavBar::SetActiveGroup(TqvNavBarGroup* AGroup)
{
    // Neither case raises an event: null answers false, the group that is already active answers
    // true.
    if (!AGroup || AGroup == FActiveGroup)
        return AGroup && AGroup == FActiveGroup;
    if (OnActiveGroupChanging && !OnActiveGroupChanging(AGroup)) {
        // A clicked button has already toggled itself, so after a refusal the check marks must be
        // set back to the group that stays active.
        UpdateActiveView();
        return false;
    }
    FActiveGroup = AGroup;
    UpdateActiveView();
    if (OnActiveGroupChanged)
        OnActiveGroupChanged();
    // The handler may itself have activated another group; the answer is then false.
    return FActiveGroup == AGroup;
}

void TqvNavBar::SetLargeButtonCount(int AValue)
{
    // Any negative value becomes -1, which stands for all visible groups. A count above the number
    // of groups is kept: 5 with 3 visible shows 3 large buttons, and 4 once a fourth group
    // appears.
    FLargeButtonCount = std::max(-1, AValue);
    Relayout();
}

int TqvNavBar::ShownLargeButtonCount() const
{
    const int visible = VisibleGroupCount();
    return FLargeButtonCount < 0 ? visible : std::min(FLargeButtonCount, visible);
}

bool TqvNavBar::CanShowMoreButtons() const
{
    return ShownLargeButtonCount() < VisibleGroupCount();
}

bool TqvNavBar::CanShowFewerButtons() const
{
    return ShownLargeButtonCount() > 0;
}

void TqvNavBar::ShowMoreButtons()
{
    // Stepping up to the last group stores its number, not -1, so a group made visible later goes
    // to the overflow row.
    if (CanShowMoreButtons())
        SetLargeButtonCount(ShownLargeButtonCount() + 1);
}

void TqvNavBar::ShowFewerButtons()
{
    // Counts from what is shown, not from the stored value: with 8 stored and 5 visible the next
    // value is 4, whereas 7 would change nothing on screen.
    if (CanShowFewerButtons())
        SetLargeButtonCount(ShownLargeButtonCount() - 1);
}

void TqvNavBar::SetOverflowSmallImages(bool AValue)
{
    FOverflowSmallImages = AValue;
    Relayout();
}

void TqvNavBar::Relayout()
{
    // take every button out, then put the visible ones back in order
    for (TqvNavBarGroup* group : FGroups) {
        // Removing a widget from a layout neither hides nor deletes it, so without the hide calls
        // below the button would stay on screen at its old place.
        FLargeLayout->removeWidget(group->FLargeButton);
        FOverflowLayout->removeWidget(group->FSmallButton);
        group->FLargeButton->hide();
        group->FSmallButton->hide();
    }
    const QList<TqvNavBarGroup*> visible = VisibleGroups();
    const int large = ShownLargeButtonCount();
    const int imageSize = FOverflowSmallImages ? SmallImageSize : LargeImageSize;
    for (int i = 0; i < visible.size(); ++i) {
        TqvNavBarGroup* group = visible[i];
        group->FLargeButton->setText(group->Caption());
        // In a button's text "&" marks the access key, but a tool tip would show it as a
        // character.
        group->FSmallButton->setToolTip(QString(group->Caption()).remove(QLatin1Char('&')));
        group->FSmallButton->setText(group->Caption().isEmpty() ? QString() : QString(group->Caption().at(0)));
        group->FSmallButton->setIconSize(QSize(imageSize, imageSize));
        if (OnGetImage) {
            // a picture that draws nothing (no icon theme) is no picture
            auto picture = [](const QIcon& AIcon, int ASize) {
                // Draws the icon at the size needed and looks for one pixel that is not fully
                // transparent. A null icon gives an image of height 0, so the loops are skipped
                // and an empty icon is returned.
                const QImage image = AIcon.isNull() ? QImage() : AIcon.pixmap(ASize, ASize).toImage();
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) != 0)
                            return AIcon;
                return QIcon();
            };
            group->FLargeButton->setIcon(picture(OnGetImage(group->Tag(), true), LargeImageSize));
            group->FLargeButton->setIconSize(QSize(LargeImageSize, LargeImageSize));
            // The second argument is true for the large picture, hence the negated flag.
            const QIcon small = picture(OnGetImage(group->Tag(), !FOverflowSmallImages), imageSize);
            group->FSmallButton->setIcon(small);
            // Without a picture the button shows its text, the first character of the caption set
            // above.
            group->FSmallButton->setToolButtonStyle(small.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        }
        // With 6 visible groups and a count of 4, groups 0 to 3 get large buttons, 4 and 5 small
        // ones.
        if (i < large) {
            FLargeLayout->addWidget(group->FLargeButton);
            group->FLargeButton->show();
        } else {
            FOverflowLayout->addWidget(group->FSmallButton);
            group->FSmallButton->show();
        }
    }
    FOverflowPanel->setVisible(large < visible.size());
    // The caption of the active group may be what changed, and the header repeats it.
    UpdateActiveView();
}

void TqvNavBar::UpdateActiveView()
{
    for (TqvNavBarGroup* group : FGroups) {
        const bool active = group == FActiveGroup;
        // Both buttons are set, whichever is shown. setChecked does not emit clicked, so this
        // cannot lead back into ButtonClicked.
        group->FLargeButton->setChecked(active);
        group->FSmallButton->setChecked(active);
    }
    if (FActiveGroup) {
        FControls->setCurrentWidget(FActiveGroup->Control());
        FHeader->setText(QString(FActiveGroup->Caption()).remove(QLatin1Char('&')));
    } else
        FHeader->clear();
}

void TqvNavBar::ButtonClicked(TqvNavBarGroup* AGroup)
{
    SetActiveGroup(AGroup);
    // A click on the active group's button unchecks it, and SetActiveGroup returns early in that
    // case; this call checks it again.
    UpdateActiveView();
}

void TqvNavBar::contextMenuEvent(QContextMenuEvent* AEvent)
{
    if (OnContextMenu) {
        OnContextMenu(AEvent->globalPos());
        // Accepting keeps the event from going on to the parent widget, which would happen with
        // the default handling below.
        AEvent->accept();
        return;
    }
    QWidget::contextMenuEvent(AEvent);
}

#include "moc_qvNavBar.cpp"
