/*
 * Plays one sound file at a time and reports its end through OnFinished. Play cancels whatever
 * came before, takes a new play number and hands the file to one of two backends, each made on
 * first use and then kept. The backend signals carry that number into SoundEnded, which passes on
 * only the first report for the current Play.
 */
#include "ReminderSoundPlayer.h"

#include "qvUIUtils.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

TReminderSoundPlayer::TReminderSoundPlayer() = default;

TReminderSoundPlayer::~TReminderSoundPlayer()
{
    // Cleared first, so that a signal sent while the backends are deleted ends in SoundEnded
    // without calling OnFinished.
    FPlaying = false;
    delete FWave;
    delete FMedia;
}

void TReminderSoundPlayer::Play(const QString& AFileName)
{
    Stop();
    // Stop has already raised the number once: after Play 4, Stop makes it 5 and this Play is 6.
    const int playID = ++FPlayID;
    FPlaying = true;
    // Without an audio device there is nothing to hear: the sound ends at once
    // (on the next turn of the event loop, never inside Play).
    if (QMediaDevices::audioOutputs().isEmpty() || !QFileInfo(AFileName).isFile()) {
        // Stop cannot disconnect this timer; a later Play or Stop makes it harmless because its
        // number no longer matches.
        QTimer::singleShot(0, this, TUIUtils::Guarded([this, playID] { SoundEnded(playID); }));
        return;
    }
    const QUrl source = QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath());
    if (AFileName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        if (!FWave)
            FWave = new QSoundEffect(this);
        FWave->disconnect(this);
        TUIUtils::ConnectGuarded(FWave.data(), &QSoundEffect::playingChanged, this, [this, playID] {
            // The signal also comes when playing starts, so only the change to not playing counts
            // as the end.
            if (FWave && !FWave->isPlaying())
                SoundEnded(playID);
        });
        TUIUtils::ConnectGuarded(FWave.data(), &QSoundEffect::statusChanged, this, [this, playID] {
            if (FWave && FWave->status() == QSoundEffect::Error)
                SoundEnded(playID);
        });
        FWave->setSource(source);
        FWave->play();
        return;
    }
    if (!FMedia) {
        FMedia = new QMediaPlayer(this);
        FMedia->setAudioOutput(new QAudioOutput(FMedia));
    }
    FMedia->disconnect(this);
    TUIUtils::ConnectGuarded(FMedia.data(), &QMediaPlayer::mediaStatusChanged, this, [this, playID](QMediaPlayer::MediaStatus AStatus) {
        if (AStatus == QMediaPlayer::EndOfMedia || AStatus == QMediaPlayer::InvalidMedia)
            SoundEnded(playID);
    });
    TUIUtils::ConnectGuarded(FMedia.data(), &QMediaPlayer::errorOccurred, this, [this, playID] { SoundEnded(playID); });
    FMedia->setSource(source);
    FMedia->play();
}

void TReminderSoundPlayer::Stop()
{
    // The current Play is over without telling.
    ++FPlayID;
    FPlaying = false;
    if (FWave) {
        FWave->disconnect(this);
        FWave->stop();
    }
    if (FMedia) {
        FMedia->disconnect(this);
        FMedia->stop();
    }
}

void TReminderSoundPlayer::SoundEnded(int APlayID)
{
    // A bad file can raise both InvalidMedia and errorOccurred; the second report finds FPlaying
    // false and is dropped.
    if (APlayID != FPlayID || !FPlaying)
        return;
    // Cleared before the callback, because OnFinished may call Play for the next sound, and
    // clearing it afterwards would mark that new sound as ended.
    FPlaying = false;
    Finished();
}

#include "moc_ReminderSoundPlayer.cpp"
