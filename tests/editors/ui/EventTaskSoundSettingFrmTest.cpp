// The reminder sound dialog with a temporary sound folder and a recording
// player: the stored form of a file, the missing-file check on OK, and which
// names Play accepts.

#include "EventTaskSoundSettingFrm.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "ReminderSoundPlayer.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// Keeps the names and stop calls instead of making sound, so a test can tell what the dialog
// handed to the player and how often.
class TRecordingPlayer : public IReminderSoundPlayer {
public:
    void Play(const QString& AFileName) override { Played << AFileName; }
    void Stop() override { ++Stops; }
    QStringList Played;
    int Stops = 0;
};

class EventTaskSoundSettingFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        FBell = WriteProgramFile(QStringLiteral("Sound/Bell.wav"), "RIFF");
        FOutside = FDir.FilePath(QStringLiteral("elsewhere/Gong.wav"));
        WriteFileAt(FOutside, "RIFF");
        // The player is set on the form class, not on one form, so it outlives the test. The
        // returned former player is kept for TearDown; without putting it back the class would go
        // on pointing at FPlayer after the fixture is gone.
        FPrevious = TEventTaskSoundSettingForm::SetSoundPlayer(&FPlayer);
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswers);
        FAnswers.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // Only the open-file dialog is answered here; false for other common dialogs says that
        // this function did not handle them. The starting folder is noted before the chosen name
        // is set.
        FAnswers.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            auto* files = qobject_cast<TqvOpenDialog*>(&ADialog);
            if (!files)
                return false;
            Browsed << files->InitialDir();
            files->SetFileName(FChosen);
            AAccepted = true;
            return true;
        };
        // NullID makes a new task rather than loading a stored one, and the tests read the sound
        // back from this same object.
        FTask = TTask::Create(NullID, false);
        FTask->EnsureEditMode();
    }
    void TearDown() override
    {
        FTask.reset();
        FScoped.reset();
        TEventTaskSoundSettingForm::SetSoundPlayer(FPrevious);
        TViewsFileTest::TearDown();
    }
    // The form gets a plain pointer to the task, so it must be gone before TearDown resets FTask.
    // The tests keep it in a local variable, which ends with the test body.
    std::unique_ptr<TEventTaskSoundSettingForm> Open()
    {
        return std::unique_ptr<TEventTaskSoundSettingForm>(
            TqvBaseForm::Create<TEventTaskSoundSettingForm>(nullptr, FTask.get()));
    }
    static QStringList Items(const QComboBox* ACombo)
    {
        QStringList result;
        for (int i = 0; i < ACombo->count(); ++i)
            result << ACombo->itemText(i);
        return result;
    }

    QString FBell;
    QString FOutside;
    // Set this before triggering the browse action, as the answerer reads it at that moment.
    QString FChosen;
    QStringList Messages;
    QStringList Browsed;
    TRecordingPlayer FPlayer;
    IReminderSoundPlayer* FPrevious = nullptr;
    TqvFunctionDialogAnswerer FAnswers;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    TDomainObjectPtr<TTask> FTask;
};

TEST_F(EventTaskSoundSettingFrmTest, AChosenFileIsStoredByNameInTheSoundFolderElseByItsPath)
{
    // Bell.wav lies directly in the program's Sound folder and is shortened to "Bell.wav";
    // Gong.wav lies elsewhere and keeps its full path.
    struct TCase {
        QString Chosen;
        QString Stored;
    } cases[] = {{FBell, QStringLiteral("Bell.wav")}, {FOutside, FOutside}};
    for (const TCase& each : cases) {
        // A new form is opened per case but the task is shared, so the second form starts from the
        // "Bell.wav" that the first one stored.
        std::unique_ptr<TEventTaskSoundSettingForm> form = Open();
        FChosen = each.Chosen;
        form->actBrowse()->trigger();
        EXPECT_EQ(form->edtSoundFile()->currentText(), each.Stored);
        EXPECT_TRUE(Items(form->edtSoundFile()).contains(each.Stored));
        form->btnOKClick();
        EXPECT_EQ(form->result(), mrOk);
        // OK has three effects, checked in turn: the task's sound, the default sound for later
        // tasks and the list of recent files. They must agree on the stored form.
        EXPECT_EQ(FTask->RemindSoundFile(), each.Stored);
        EXPECT_EQ(TOptions::Sole()->DefaultRemindSoundFile(), each.Stored);
        QStringList recent;
        TMRUItemsManager::LoadMRUSoundFiles(recent);
        EXPECT_TRUE(recent.contains(each.Stored)) << each.Stored.toStdString();
    }
    EXPECT_EQ(Messages, QStringList());
    // the chooser starts in the sound folder for an empty edit, else at the file
    std::unique_ptr<TEventTaskSoundSettingForm> form = Open();
    // FChosen still holds the outside file here, but only the starting folder counts. Both paths
    // are cleaned before comparing, so that a trailing slash makes no difference.
    form->edtSoundFile()->setEditText(QString());
    form->actBrowse()->trigger();
    EXPECT_EQ(QDir::cleanPath(Browsed.last()), QDir::cleanPath(ProgramPath() + QStringLiteral("Sound")));
}

TEST_F(EventTaskSoundSettingFrmTest, OKChecksTheFileAndAnEmptyNameClearsTheSound)
{
    FTask->SetRemindSoundFile(QStringLiteral("Bell.wav"));
    std::unique_ptr<TEventTaskSoundSettingForm> form = Open();
    EXPECT_EQ(form->edtSoundFile()->currentText(), QStringLiteral("Bell.wav"));
    // The blanks around the name are dropped before the file is looked up: " Missing.wav " is
    // reported as Sound/Missing.wav below the program path.
    form->edtSoundFile()->setEditText(QStringLiteral(" Missing.wav "));
    form->btnOKClick();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File '%1' does not exist.")
                                        .arg(ProgramPath() + QStringLiteral("Sound/Missing.wav"))});
    EXPECT_NE(form->result(), mrOk) << "the dialog stays open";
    EXPECT_EQ(FTask->RemindSoundFile(), QStringLiteral("Bell.wav")) << "nothing is lost";

    // The same form goes on after the refusal. Three blanks count as an empty name, which skips
    // the file check and clears both the task's sound and the default.
    form->edtSoundFile()->setEditText(QStringLiteral("   "));
    form->btnOKClick();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(FTask->RemindSoundFile(), QString());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindSoundFile(), QString());
}

TEST_F(EventTaskSoundSettingFrmTest, PlayTakesOnlyAnExistingRegularFileThroughThePlayer)
{
    // A named pipe exists and even ends in .wav, so a check for mere existence would accept it.
    // Opening one to read can block until somebody writes to it.
    const QString fifo = FDir.FilePath(QStringLiteral("pipe.wav"));
    // An assertion, because without the pipe the case would still pass, merely as another missing
    // file.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct TCase {
        QString Text;
        bool Playable;
    } cases[] = {{QString(), false},
                 {QStringLiteral("Missing.wav"), false},
                 {fifo, false},
                 {FDir.FilePath(QStringLiteral("elsewhere")), false},
                 {QStringLiteral("Bell.wav"), true},
                 {FOutside, true}};
    std::unique_ptr<TEventTaskSoundSettingForm> form = Open();
    for (const TCase& each : cases) {
        // Emptied per case so that the size counts one call at most. After the loop the list
        // therefore holds just what the last case played.
        FPlayer.Played.clear();
        form->edtSoundFile()->setEditText(each.Text);
        EXPECT_EQ(form->actPlaySound()->isEnabled(), each.Playable) << each.Text.toStdString();
        form->actPlaySoundExecute(); // even when asked directly
        EXPECT_EQ(FPlayer.Played.size(), each.Playable ? 1 : 0) << each.Text.toStdString();
    }
    // The outside file reaches the player with its full path. For Bell.wav the loop checks the
    // number of calls, not the name passed on.
    EXPECT_EQ(FPlayer.Played, QStringList{FOutside});
    form->actStopSound()->trigger();
    EXPECT_EQ(FPlayer.Stops, 1);
}

TEST_F(EventTaskSoundSettingFrmTest, TheListOffersTheAlarmAndTheDefaultSound)
{
    FTask->SetRemindSoundFile(QString());
    std::unique_ptr<TEventTaskSoundSettingForm> form = Open();
    EXPECT_EQ(Items(form->edtSoundFile()), QStringList{QStringLiteral("Alarm.wav")});
    // The first form is closed before the options change, so that the second one reads them when
    // it is created.
    form.reset();

    TOptions::Sole()->SetDefaultRemindSoundFile(FBell);
    TMRUItemsManager::SaveMRUSoundFiles({FOutside}, true);
    form = Open();
    // The order is part of the check: the recent file, then the alarm, then the default sound. The
    // default was set as a full path but is listed as "Bell.wav", since it lies in the sound
    // folder.
    EXPECT_EQ(Items(form->edtSoundFile()), (QStringList{FOutside, QStringLiteral("Alarm.wav"), QStringLiteral("Bell.wav")}));
    EXPECT_EQ(form->edtSoundFile()->currentText(), QString()) << "the record has no sound";
}

} // namespace
