#pragma once

// The notification-area icon behind a small interface: shown or hidden, its
// tool tip and picture, balloon messages, the clicks it reports and whether the
// desktop has a notification area and balloons at all. The program makes its
// icon through TqvTrayIcon::Create; tests install a factory of fakes, since the
// offscreen platform and a bare X server have no notification area.

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QObject;

enum class TqvBalloonHintIcon { bhiNone, bhiInfo, bhiWarning, bhiError };
enum class TqvTrayButton { tbLeft, tbRight };

class IqvTrayIcon {
public:
    virtual ~IqvTrayIcon() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    virtual void SetIcon(const QIcon& AIcon) = 0;
    virtual void SetToolTip(const QString& AText) = 0;
    virtual QString ToolTip() const = 0;
    // Opens the menu at the icon (the mouse position).
    virtual void ShowContextMenu(QMenu* AMenu) = 0;
    // A balloon at the icon for AMilliseconds.
    virtual void ShowMessage(const QString& ATitle, const QString& AMessage, TqvBalloonHintIcon AIcon,
                             int AMilliseconds) = 0;
    virtual void HideMessage() = 0;
    // The desktop has a notification area to show the icon in.
    virtual bool TrayAvailable() const = 0;
    // The desktop shows balloon messages.
    virtual bool SupportsMessages() const = 0;

    // A mouse button went down on the icon.
    std::function<void(TqvTrayButton AButton)> OnButtonDown;
};

using TqvTrayIconFactory = std::function<std::unique_ptr<IqvTrayIcon>(QObject* AOwner)>;

class TqvTrayIcon {
public:
    TqvTrayIcon() = delete;
    // The icon of the installed factory, else the desktop's own.
    static std::unique_ptr<IqvTrayIcon> Create(QObject* AOwner);
    // Installs the factory (empty: the desktop's icon) and answers the one before.
    static TqvTrayIconFactory SetFactory(TqvTrayIconFactory AFactory);
};
