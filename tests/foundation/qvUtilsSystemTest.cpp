#include "qvInternetUtils.h"
#include "qvUtils.h"

#include "TestSupport.h"

#include <QtEndian>

#include <gtest/gtest.h>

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

TEST(TqvUtilsSystem, SoundNeverBlocksOrFailsWithoutAnAudioDevice)
{
    TTestDir dir;
    const QString wave = dir.WriteFile("tick.WAV", SilentWave(400));
    const QString other = dir.WriteFile("tune.mp3", "not really a tune");
    TqvUtils::PlaySound(wave, false);
    TqvUtils::PlaySound(wave, true);
    TqvUtils::PlaySound(other, true);
    TqvUtils::PlaySound(other, false);
    TqvUtils::PlaySound(dir.FilePath("missing.wav"), false);
    TqvUtils::PlaySound(QString(), true);
    TqvUtils::StopSound();
    SUCCEED();
}

} // namespace
