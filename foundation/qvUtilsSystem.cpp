// The network, sound and edition routines of TqvUtils.

#include "qvUtils.h"

#include "StateKeepers.h"
#include "qvInternetUtils.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// The longest a synchronous sound may keep the caller waiting.
constexpr int SoundWaitLimitMs = 5 * 60 * 1000;

// The two players, made on first use and owned by the application object.
QPointer<QSoundEffect>& WavePlayer()
{
    // A QPointer turns null when the application object deletes its child player, so PlaySound
    // then makes a new player instead of using a dangling pointer.
    static QPointer<QSoundEffect> player;
    return player;
}

QPointer<QMediaPlayer>& MediaPlayer()
{
    static QPointer<QMediaPlayer> player;
    return player;
}

std::function<bool()>& AudioOutputCheck()
{
    static std::function<bool()> check;
    // The initialiser of a static runs once, so check is handed to KeepState on the first call and
    // not again.
    [[maybe_unused]] static const bool kept = KeepState(check);
    return check;
}

bool HasAudioOutput()
{
    const std::function<bool()>& check = AudioOutputCheck();
    // An empty function tests as false, so the system's list is asked only while no check is set.
    return check ? check() : !QMediaDevices::audioOutputs().isEmpty();
}

bool CanPlaySound()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The order matters: without an application object there is no thread to compare with, and the
    // devices are asked for last, on the main thread only.
    return app && QThread::currentThread() == app->thread() && HasAudioOutput();
}

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath needs an application object. Without one, the link to the running
    // executable is resolved, and canonicalPath gives its folder without the file name.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

bool TqvUtils::AppIsPortableEdition()
{
    return QFileInfo(ProgramDir() + QStringLiteral("/PortableEdition.ini")).isFile();
}

QString TqvUtils::GetHostName()
{
    return QHostInfo::localHostName();
}

QString TqvUtils::GetLocalIP()
{
    return ChooseLocalIP(LocalIPv4Addresses());
}

TStringDynArray TqvUtils::GetLocalIPs()
{
    return LocalIPv4Addresses();
}

bool TqvUtils::IsPublicIPAddress(const QString& AText)
{
    return IsPublicIPv4Address(AText);
}

bool TqvUtils::IsSimplChineseSystem()
{
    const QLocale locale = QLocale::system();
    // Both parts must match: zh_TW has the language but not the territory, so it gives false.
    return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
}

void TqvUtils::PlaySound(const QString& AFileName, bool AAsync)
{
    // A missing audio device means silence, not an error.
    if (AFileName.isEmpty() || !CanPlaySound())
        return;
    const QUrl source = QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath());
    if (AFileName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        QPointer<QSoundEffect>& player = WavePlayer();
        if (!player)
            player = new QSoundEffect(QCoreApplication::instance());
        // One player serves all wave sounds, so a new sound cuts off the one before.
        player->stop();
        player->setSource(source);
        player->play();
        if (AAsync)
            return;
        // The wait ends when the sound stops, fails or loses its player, or at the time limit. The
        // loop is the context of the two lambdas, so their connections end with it and the
        // longer-lived player cannot call into a loop that is gone.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(player, &QSoundEffect::playingChanged, &loop, [&] {
            if (!player->isPlaying())
                loop.quit();
        });
        QObject::connect(player, &QSoundEffect::statusChanged, &loop, [&] {
            if (player->status() == QSoundEffect::Error)
                loop.quit();
        });
        QObject::connect(player, &QObject::destroyed, &loop, &QEventLoop::quit);
        limit.start(SoundWaitLimitMs);
        // An error raised by setSource came before the connections existed, so no signal would end
        // the loop and the caller would wait the full five minutes. Excluding user input holds
        // back clicks and keys until the wait is over.
        if (player->status() != QSoundEffect::Error)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    if (!AAsync)
        return;
    QPointer<QMediaPlayer>& player = MediaPlayer();
    if (!player) {
        player = new QMediaPlayer(QCoreApplication::instance());
        // The output is a child of the player, so both are deleted together.
        player->setAudioOutput(new QAudioOutput(player));
    }
    player->stop();
    player->setSource(source);
    player->play();
}

void TqvUtils::SetAudioOutputCheck(std::function<bool()> ACheck)
{
    AudioOutputCheck() = std::move(ACheck);
}

void TqvUtils::StopSound()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Nothing is created here: a player not yet made is null and skipped. Stopping the wave player
    // also ends a PlaySound call waiting in its loop, through playingChanged.
    if (QPointer<QSoundEffect>& wave = WavePlayer())
        wave->stop();
    if (QPointer<QMediaPlayer>& media = MediaPlayer())
        media->stop();
}
