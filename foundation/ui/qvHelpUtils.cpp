#include "qvHelpUtils.h"

#include "StateKeepers.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

std::function<bool(const QUrl&)> GUrlOpener;
[[maybe_unused]] const bool GKept = KeepState(GUrlOpener);

bool OpenUrl(const QUrl& AUrl)
{
    if (GUrlOpener)
        return GUrlOpener(AUrl);
    return QDesktopServices::openUrl(AUrl);
}

} // namespace

void THelpUtils::InitializeHtmlHelp() {}

void THelpUtils::UnInitializeHtmlHelp() {}

QUrl THelpUtils::TopicUrl(const QString& AHelpFile, const QString& ATopic)
{
    const QFileInfo help(AHelpFile);
    if (AHelpFile.isEmpty() || !help.exists())
        return QUrl();
    if (!ATopic.isEmpty()) {
        QString page = ATopic;
        QString anchor;
        const qsizetype hash = page.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            anchor = page.mid(hash + 1);
            page.truncate(hash);
        }
        const QDir folder = help.isDir() ? QDir(help.absoluteFilePath()) : help.absoluteDir();
        const QString pagePath = QDir::cleanPath(folder.absoluteFilePath(page));
        // a topic stays inside the help's folder
        if (!page.isEmpty() && QFileInfo(pagePath).isFile() &&
            pagePath.startsWith(folder.absolutePath() + QLatin1Char('/'))) {
            QUrl url = QUrl::fromLocalFile(pagePath);
            if (!anchor.isEmpty())
                url.setFragment(anchor);
            return url;
        }
    }
    return QUrl::fromLocalFile(help.absoluteFilePath());
}

bool THelpUtils::ShowHtmlHelp(const QString& AHelpFile, const QString& ATopic)
{
    const QUrl url = TopicUrl(AHelpFile, ATopic);
    if (url.isEmpty())
        return false;
    if (OpenUrl(url))
        return true;
    const QUrl home = QUrl::fromLocalFile(QFileInfo(AHelpFile).absoluteFilePath());
    return url != home && OpenUrl(home);
}

void THelpUtils::SetUrlOpener(std::function<bool(const QUrl&)> AOpener)
{
    GUrlOpener = std::move(AOpener);
}
