#include "qvInternetUtils.h"
#include "qvUtils.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

// A short mono 16-bit wave file of silence.
QByteArray SilentWave(int AFrames)
{
    const auto le32 = [](quint32 AValue) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(AValue, bytes.data());
        return bytes;
    };
    const auto le16 = [](quint16 AValue) {
        QByteArray bytes(2, '\0');
        qToLittleEndian(AValue, bytes.data());
        return bytes;
    };
    const QByteArray data(AFrames * 2, '\0');
    return "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) +
           le16(2) + le16(16) + "data" + le32(data.size()) + data;
}

TEST(TqvUtilsSystem, NetworkIdentity)
{
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(TqvUtils::GetHostName(), QString::fromLocal8Bit(name));
    EXPECT_EQ(TqvUtils::GetLocalIP(), ChooseLocalIP(TqvUtils::GetLocalIPs()));
    EXPECT_TRUE(TqvUtils::IsPublicIPAddress("172.15.0.1"));
    EXPECT_FALSE(TqvUtils::IsPublicIPAddress("172.16.0.1"));
    EXPECT_FALSE(TqvUtils::IsPublicIPAddress("localhost"));
}

// Whether the event loop ran while AProc ran: a call that waits for a sound
// to end (or for anything else) runs it, and a timer due at once fires.
bool RunsTheEventLoop(const std::function<void()>& AProc)
{
    bool fired = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&fired] { fired = true; });
    due.start(0);
    AProc();
    return fired;
}

// The players the application holds.
qsizetype Players()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app->findChildren<QSoundEffect*>().size() + app->findChildren<QMediaPlayer*>().size();
}

TEST(TqvUtilsSystem, SoundNeverBlocksOrFailsWithoutAnAudioDevice)
{
    TTestDir dir;
    const QString wave = dir.WriteFile("tick.WAV", SilentWave(400));
    const QString other = dir.WriteFile("tune.mp3", "not really a tune");
    TqvUtils::SetAudioOutputCheck([] { return false; });
    const qsizetype players = Players();
    // each call, a waiting one too, returns at once: it runs no event loop
    // (so it waits for nothing), makes no player and raises nothing
    const std::function<void()> calls[] = {
        [&] { TqvUtils::PlaySound(wave, false); },
        [&] { TqvUtils::PlaySound(wave, true); },
        [&] { TqvUtils::PlaySound(other, true); },
        [&] { TqvUtils::PlaySound(other, false); },
        [&] { TqvUtils::PlaySound(dir.FilePath("missing.wav"), false); },
        [&] { TqvUtils::PlaySound(QString(), true); },
        [] { TqvUtils::StopSound(); },
    };
    int call = 0;
    for (const auto& play : calls) {
        bool ran = true;
        EXPECT_NO_THROW(ran = RunsTheEventLoop(play)) << "call " << call;
        EXPECT_FALSE(ran) << "call " << call << " waited";
        EXPECT_EQ(Players(), players) << "call " << call;
        ++call;
    }
}

// With a device, a sound played without waiting starts and returns: the
// call runs no event loop, and the wave player holds the file.
TEST(TqvUtilsSystem, ASoundPlayedWithoutWaitingReturnsAtOnce)
{
    TTestDir dir;
    const QString wave = dir.WriteFile("tick.wav", SilentWave(8000)); // a second long
    TqvUtils::SetAudioOutputCheck([] { return true; });
    const QList<QSoundEffect*> before = QCoreApplication::instance()->findChildren<QSoundEffect*>();
    EXPECT_FALSE(RunsTheEventLoop([&] { TqvUtils::PlaySound(wave, true); }));
    const QList<QSoundEffect*> after = QCoreApplication::instance()->findChildren<QSoundEffect*>();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first()->source(), QUrl::fromLocalFile(QFileInfo(wave).absoluteFilePath()));
    EXPECT_FALSE(RunsTheEventLoop([] { TqvUtils::StopSound(); }));
    EXPECT_FALSE(after.first()->isPlaying());
    // the player this test made goes with it
    if (before.isEmpty())
        delete after.first();
}

} // namespace
