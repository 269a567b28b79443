/*
 * Hands out the program's notification-area icon and lets the way it is made be replaced. Create
 * asks the one stored factory first and builds the wrapper around QSystemTrayIcon only when that
 * factory is empty; SetFactory exchanges it. In the wrapper, calls go straight to the Qt icon, and
 * clicks come back through its activated signal to OnButtonDown.
 */
#include "qvTrayIcon.h"

#include "StateKeepers.h"
#include "qvUIUtils.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// A function-local static is built at the first call, so the factory can be used even while other
// statics are being initialised. Callers get a reference, and SetFactory writes through it.
TqvTrayIconFactory& Factory()
{
    static TqvTrayIconFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

// The desktop's notification-area icon. The menu is opened by the program
// (not by the icon) so that it can decide per click whether there is one.
class TqvSystemTrayIcon : public IqvTrayIcon {
public:
    explicit TqvSystemTrayIcon(QObject* AOwner)
    {
        (void)AOwner; // the icon is a member: it goes with this object, not with an owner
        TUIUtils::ConnectGuarded(&FIcon, &QSystemTrayIcon::activated, &FIcon,
                         [this](QSystemTrayIcon::ActivationReason AReason) {
                             // Looked up at each click, so the handler may be assigned after
                             // construction, or be left empty to ignore clicks.
                             if (!OnButtonDown)
                                 return;
                             // Other reasons, such as a double or middle click, report nothing.
                             if (AReason == QSystemTrayIcon::Trigger)
                                 OnButtonDown(TqvTrayButton::tbLeft);
                             else if (AReason == QSystemTrayIcon::Context)
                                 OnButtonDown(TqvTrayButton::tbRight);
                         });
    }
    void Show() override { FIcon.show(); }
    void Hide() override { FIcon.hide(); }
    bool Visible() const override { return FIcon.isVisible(); }
    void SetIcon(const QIcon& AIcon) override { FIcon.setIcon(AIcon); }
    void SetToolTip(const QString& AText) override { FIcon.setToolTip(AText); }
    QString ToolTip() const override { return FIcon.toolTip(); }
    void ShowContextMenu(QMenu* AMenu) override
    {
        // popup() returns at once, unlike exec(), so the menu must outlive this call.
        if (AMenu)
            AMenu->popup(QCursor::pos());
    }
    void ShowMessage(const QString& ATitle, const QString& AMessage, TqvBalloonHintIcon AIcon,
                     int AMilliseconds) override
    {
        QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
        switch (AIcon) {
        case TqvBalloonHintIcon::bhiInfo:
            icon = QSystemTrayIcon::Information;
            break;
        case TqvBalloonHintIcon::bhiWarning:
            icon = QSystemTrayIcon::Warning;
            break;
        case TqvBalloonHintIcon::bhiError:
            icon = QSystemTrayIcon::Critical;
            break;
        case TqvBalloonHintIcon::bhiNone:
            break;
        }
        FIcon.showMessage(ATitle, AMessage, icon, AMilliseconds);
    }
    // The desktop closes a balloon at its time-out; an empty message ends it sooner.
    void HideMessage() override { FIcon.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1); }
    bool TrayAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool SupportsMessages() const override
    {
        return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
    }

private:
    QSystemTrayIcon FIcon;
};

} // namespace

std::unique_ptr<IqvTrayIcon> TqvTrayIcon::Create(QObject* AOwner)
{
    // An empty std::function tests false. An installed factory has the last word: a null result is
    // passed on, without falling back to the desktop's icon.
    if (const TqvTrayIconFactory& factory = Factory())
        return factory(AOwner);
    return std::make_unique<TqvSystemTrayIcon>(AOwner);
}

TqvTrayIconFactory TqvTrayIcon::SetFactory(TqvTrayIconFactory AFactory)
{
    TqvTrayIconFactory previous = std::move(Factory());
    // A moved-from std::function has an unspecified value, so this assignment must follow the move
    // even when AFactory is empty.
    Factory() = std::move(AFactory);
    return previous;
}
