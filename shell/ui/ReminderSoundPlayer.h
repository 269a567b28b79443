#pragma once

// The player the reminder window plays its sounds through: one sound at a
// time, started without waiting, telling when it ended (played out, stopped,
// or failed to play) so that the next one can start. The program's player
// goes through Qt Multimedia (QSoundEffect for wave files, QMediaPlayer for
// the rest); tests put a recording player in its place.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMediaPlayer;
class QSoundEffect;

class IReminderSoundPlayer {
public:
    virtual ~IReminderSoundPlayer() = default;
    // Starts the file (an existing file); a sound still playing stops first
    // without telling its end.
    virtual void Play(const QString& AFileName) = 0;
    // Stops the sound playing now, without telling its end.
    virtual void Stop() = 0;
    // Called once when the sound Play started has ended by itself.
    std::function<void()> OnFinished;

protected:
    void Finished()
    {
        if (OnFinished)
            OnFinished();
    }
};

class TReminderSoundPlayer : public QObject, public IReminderSoundPlayer {
    Q_OBJECT
public:
    TReminderSoundPlayer();
    ~TReminderSoundPlayer() override;

    void Play(const QString& AFileName) override;
    void Stop() override;

private:
    // The sound of the current Play ended: tells it once.
    void SoundEnded(int APlayID);

    QPointer<QSoundEffect> FWave;
    QPointer<QMediaPlayer> FMedia;
    // Which Play is current; a stopped or replaced one tells nothing.
    int FPlayID = 0;
    bool FPlaying = false;
};
