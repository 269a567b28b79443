#pragma once

// "Reminder Sound": the sound file a reminder of an event or a task plays. The
// list offers the recently used sounds, "Alarm.wav" and the default sound of
// the options. A file in the program's sound folder is stored by its bare
// name, any other by its full path. OK stores the choice in the record and
// makes it the default sound of new records.
//
// Play starts only an existing regular file, through the reminder window's
// player (never a shell); Play is disabled otherwise. The player lives for
// the program, so a sound goes on after the dialog closes.

#include "qvBaseFrm.h"

#include <QString>

class IReminderSoundPlayer;
class QAction;
class QComboBox;
class QPushButton;
class TEventTaskBaseRec;

class TEventTaskSoundSettingForm : public TqvBaseForm {
    Q_OBJECT
public:
    TEventTaskSoundSettingForm(QWidget* AOwner, TEventTaskBaseRec* AEventTaskBase);
    ~TEventTaskSoundSettingForm() override;

    // Shows the dialog modally over the active form; true when closed with OK.
    static bool Execute(TEventTaskBaseRec* AEventTaskBase, QWidget* AOwner = nullptr);

    // The player Play and Stop use: the program's Qt Multimedia player unless
    // one is installed. SetSoundPlayer installs one (nullptr: the program's
    // own) and answers the one installed before; the caller keeps ownership.
    static IReminderSoundPlayer& SoundPlayer();
    static IReminderSoundPlayer* SetSoundPlayer(IReminderSoundPlayer* APlayer);

    // Whether the path names an existing regular file (not a folder, device
    // or pipe); only such a file is played.
    static bool IsPlayableSoundFile(const QString& AFullPath);

    // The trimmed text of the edit as a full path; empty when the edit is.
    QString CurrentFile() const;

    QComboBox* edtSoundFile() const { return FedtSoundFile; }
    QAction* actBrowse() const { return FactBrowse; }
    QAction* actPlaySound() const { return FactPlaySound; }
    QAction* actStopSound() const { return FactStopSound; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

    void actBrowseExecute();
    void actPlaySoundExecute();
    void actStopSoundExecute();
    // Checks the file, stores it and closes with OK; a missing file is
    // reported and the dialog stays open.
    void btnOKClick();
    void edtSoundFilePropertiesChange();

private:
    // Puts a text into the edit and, when not empty, into the list.
    void SetTextForMRUEdit(const QString& AText);

    TEventTaskBaseRec* FEventTaskBase;
    QComboBox* FedtSoundFile;
    QAction* FactBrowse;
    QAction* FactPlaySound;
    QAction* FactStopSound;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
