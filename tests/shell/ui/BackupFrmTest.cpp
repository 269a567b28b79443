// The Backup and Restore dialogs on a copy of the fixture data file opened by
// a real file manager, with temporary folders as the backup folder and as
// removable drives: the names and their order, the date suffixes, the
// restore list and its OK button, a real round trip, restores from the
// drives, the report of every drive's backup and the question before another
// existing file is replaced.

#include "BackupFrm.h"
#include "Contact.h"
#include "FixtureDataFile.h"
#include "KeyboardWalk.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvFileUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <functional>
#include <memory>

namespace {

// Sets a file's time of last change.
void SetModified(const QString& APath, const QDateTime& ATime)
{
    // utimes() takes the access time and the change time, in that order; both get the same value
    // in whole seconds, so times within the same second come out equal.
    const timeval times[2] = {{static_cast<time_t>(ATime.toSecsSinceEpoch()), 0},
                              {static_cast<time_t>(ATime.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(APath).constData(), times), 0) << APath.toStdString();
}

class BackupFrmTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FFakes = std::make_unique<TDBFileMgrFakes>();
        RegisterRecordUnits();
        QDir().mkpath(FilePath(QStringLiteral("data")));
        FDataFile = FilePath(QStringLiteral("data/MyData.cvqw"));
        MakeFixtureDataFile(FDataFile);
        FBackupFolder = FilePath(QStringLiteral("backups/"));
        QDir().mkpath(FBackupFolder);
        TOptions::Sole()->SetBackupPath(FBackupFolder);
        FMgr = std::make_unique<TXoDBFileMgr>(&FClient);
        ASSERT_TRUE(FMgr->Open(FDataFile));
        // A question with a Yes button is answered from the Yes field, and any other box with OK.
        // The text is noted either way, so Messages shows the boxes in order.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = ARequest.Buttons.contains(TMsgDlgBtn::mbYes) ? (Yes ? mrYes : mrNo) : mrOk;
            return true;
        };
        // An empty ChosenFile means that the user cancels. Otherwise the dialog is accepted, and a
        // file dialog gets the name as if it had been picked.
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            ChooserAsked = true;
            AAccepted = !ChosenFile.isEmpty();
            if (auto* file = dynamic_cast<TqvFileDialog*>(&ADialog); file && AAccepted)
                file->SetFileName(ChosenFile);
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // The previous function comes back as the result and is kept for TearDown(). The new one
        // reads Drives at each call, so a test can add or remove drives after SetUp().
        FDrives = TBackupFiles::SetRemovableDrivesFunc([this] { return Drives; });
    }
    void TearDown() override
    {
        TBackupFiles::SetRemovableDrivesFunc(FDrives);
        // The copy function is static and outlives the fixture's manager, so one set by a test has
        // to be removed here.
        TXoDBFileMgr::SetCopyFileFunc({});
        FScope.reset();
        // Closed before the manager goes, if a file is open at all: a test may have left another
        // one open than it began with.
        if (TXoDBFileBase* file = TXoDBFileBase::Sole(false); file && file->Active())
            file->Close({}, false, false);
        FMgr.reset();
        UnregisterRecordUnits();
        FFakes.reset();
        TXoDBFileTest::TearDown();
    }

    // The name of the third contact, as stored now.
    QString ContactName()
    {
        // The column name comes from the class information, so the test does not depend on how the
        // name field is called. Reading from the database each time shows what is stored after a
        // restore.
        return Scalar(QStringLiteral("SELECT %1 FROM T_Contact WHERE C_ID = %2")
                          .arg(TContact::InfoClass()->GetNameFieldName())
                          .arg(ContactID()))
            .toString();
    }
    // The highest ID serves as the contact under test; the tests rename contacts but add none, so
    // it stays the same one.
    int32_t ContactID() { return Scalar(QStringLiteral("SELECT MAX(C_ID) FROM T_Contact")).toInt(); }
    void RenameContact(const QString& AName)
    {
        // AName goes into the SQL text as it is, so a name passed here must hold no single quote.
        Exec({QStringLiteral("UPDATE T_Contact SET %1 = '%2' WHERE C_ID = %3")
                  .arg(TContact::InfoClass()->GetNameFieldName(), AName)
                  .arg(ContactID())});
    }
    // A removable drive: a temporary folder.
    QString Drive(const QString& AName)
    {
        // The result ends in a slash, so tests can append a file name or use it as a prefix. The
        // backup folder inside the drive is not made here.
        const QString drive = FilePath(QStringLiteral("media/") + AName + QLatin1Char('/'));
        QDir().mkpath(drive);
        return drive;
    }
    std::unique_ptr<TBackupForm> BackupForm()
    {
        // The form works with the fixture's manager and must be gone before it. Held in a local of
        // the test, it is destroyed before TearDown() runs.
        return std::unique_ptr<TBackupForm>(TqvBaseForm::Create<TBackupForm>(nullptr, FMgr.get()));
    }
    std::unique_ptr<TRestoreForm> RestoreForm()
    {
        return std::unique_ptr<TRestoreForm>(TqvBaseForm::Create<TRestoreForm>(nullptr, FMgr.get()));
    }
    static QStringList Rows(const QTreeWidget& AList)
    {
        QStringList rows;
        for (int i = 0; i < AList.topLevelItemCount(); ++i)
            rows << AList.topLevelItem(i)->text(0);
        return rows;
    }

    // Declared before FMgr, which is given its address: members are destroyed in reverse order, so
    // the client outlives the manager.
    TFakeDBFileMgrClient FClient;
    std::unique_ptr<TDBFileMgrFakes> FFakes;
    std::unique_ptr<TXoDBFileMgr> FMgr;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    TBackupFiles::TDrivesFunc FDrives;
    QString FDataFile;
    QString FBackupFolder;
    QStringList Drives;
    QStringList Messages;
    QString ChosenFile;
    bool ChooserAsked = false;
    bool Yes = true;
};

} // namespace

TEST_F(BackupFrmTest, BackupNamesAndTheDataFilesTheyRestoreInto)
{
    EXPECT_EQ(TBackupFiles::GetDefaultBackupFileName(QStringLiteral("/b"), QStringLiteral("/d/MyData.cvqw")),
              QStringLiteral("/b/MyData.cvqwbak"));
    // A TDateTime counts days, so the seconds are divided by 86400. Here 86399.123 seconds give
    // 23:59:59.123, which must appear in the stamp as 235959123 and not lose or gain a millisecond
    // to rounding.
    const TDateTime stamp = EncodeDate(2020, 12, 31) + (23 * 3600 + 59 * 60 + 59 + 0.123) / 86400;
    EXPECT_EQ(
        TBackupFiles::GetRemovableBackupFileName(QStringLiteral("/media/usb"), QStringLiteral("/d/MyData.cvqw"), stamp),
        QStringLiteral("/media/usb/Corvellan Software/Backup/MyData.cvqw-20201231235959123.jxwbackup"));
    // A restore name loses bak and the date part: MyData-201231 235959.CVQWBAK gives MyData.CVQW,
    // with its letter case kept. For a drive's backup the stamp and .jxwbackup go, but a dash
    // inside the name, as in My-Data, stays.
    const struct {
        const char* Backup;
        const char* Target;
    } rows[] = {
        {"/b/MyData.cvqwbak", "/d/MyData.cvqw"},
        {"/b/MyData-201231.cvqwbak", "/d/MyData.cvqw"},
        {"/b/MyData-201231 235959.CVQWBAK", "/d/MyData.CVQW"},
        {"/media/usb/Corvellan Software/Backup/MyData.cvqw-20201231235959123.jxwbackup", "/d/MyData.cvqw"},
        {"/media/usb/Corvellan Software/Backup/My-Data.cvqw-20201231235959123.JXWBACKUP", "/d/My-Data.cvqw"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TBackupFiles::GetRestoreTargetFileName(QString::fromUtf8(row.Backup), QStringLiteral("/d/")),
                  QString::fromUtf8(row.Target))
            << row.Backup;
    // Sorted by the stamp in the name, oldest first, so the newest is the last entry. A name
    // without a stamp comes first. The folders are chosen so that sorting by path would give the
    // reverse order.
    EXPECT_EQ(TBackupFiles::SortRemovableBackups({"/a/x.cvqw-20211231000000000.jxwbackup",
                                                  "/b/x.cvqw-20201231235959123.jxwbackup", "/c/plain.jxwbackup"}),
              (QStringList{"/c/plain.jxwbackup", "/b/x.cvqw-20201231235959123.jxwbackup",
                           "/a/x.cvqw-20211231000000000.jxwbackup"}));
}

TEST_F(BackupFrmTest, TheBackupDialogProposesTheDefaultNameAndDatedNamesWhenItExists)
{
    const QString plain = FBackupFolder + QStringLiteral("MyData.cvqwbak");
    {
        std::unique_ptr<TBackupForm> form = BackupForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Backup"));
        EXPECT_EQ(form->edtBackupToFile()->text(), plain);
        EXPECT_FALSE(form->cbAppendDate()->isChecked());
        // isVisibleTo() is used because the dialog itself is not shown; it tells whether the label
        // would appear if it were.
        EXPECT_FALSE(form->lblPleaseWait()->isVisibleTo(form.get()));
    }
    // An empty file is enough for the plain name to count as taken.
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::unique_ptr<TBackupForm> form = BackupForm();
    const QString dated = TFileUtils::AppendCurrentDateInfoToFileName(plain);
    EXPECT_NE(dated, plain);
    EXPECT_TRUE(form->cbAppendDate()->isChecked());
    EXPECT_EQ(form->edtBackupToFile()->text(), dated);
    EXPECT_EQ(form->edtBackupToFile()->cursorPosition(), dated.size());
    // date and time replace the date; unticking both leaves the plain name
    form->cbAppendDateTime()->click();
    // Ticking one box unticks the other, and the suffix is put on the plain name, not on the one
    // already dated.
    EXPECT_FALSE(form->cbAppendDate()->isChecked());
    EXPECT_EQ(form->edtBackupToFile()->text(), TFileUtils::AppendCurrentDateTimeInfoToFileName(plain));
    form->cbAppendDate()->click();
    EXPECT_FALSE(form->cbAppendDateTime()->isChecked());
    EXPECT_EQ(form->edtBackupToFile()->text(), dated);
    form->cbAppendDate()->click();
    EXPECT_EQ(form->edtBackupToFile()->text(), plain);
}

// The keyboard in both dialogs, the restore dialog with a backup in the
// default folder (both of its choices in use): every label's letter leads to
// its box, no letter is taken twice.
TEST_F(BackupFrmTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    {
        std::unique_ptr<TBackupForm> form = BackupForm();
        ShowActive(form.get());
        EXPECT_EQ(KeyboardWalk::WindowFaults(form.get()), QStringList());
        form->hide();
    }
    // One backup in the folder enables the choice of the default folder, and an empty file with
    // the right extension will do.
    QFile backup(FBackupFolder + QStringLiteral("Monday.cvqwbak"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.close();
    std::unique_ptr<TRestoreForm> form = RestoreForm();
    ASSERT_TRUE(form->rbFromDefaultFolder()->isEnabled());
    ShowActive(form.get());
    // The check runs twice, once for each way of restoring, because the choice decides which
    // controls are enabled.
    const QStringList faults = KeyboardWalk::WindowFaults(form.get(), [&](const std::function<void()>& ACheck) {
        ACheck();
        form->rbFromOtherFile()->setChecked(true);
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    form->hide();
}

TEST_F(BackupFrmTest, TheRestoreListShowsTheFoldersBackupsNewestFirstAndOKNeedsARow)
{
    {
        // With no backup to list, the dialog falls back to the other file, and OK is enabled even
        // though no row can be selected.
        std::unique_ptr<TRestoreForm> form = RestoreForm();
        EXPECT_FALSE(form->rbFromDefaultFolder()->isEnabled()) << "an empty folder";
        EXPECT_TRUE(form->rbFromOtherFile()->isChecked());
        EXPECT_TRUE(form->btnBrowse()->isEnabled());
        EXPECT_TRUE(form->btnOK()->isEnabled());
        EXPECT_EQ(form->lblTip()->text(), QStringLiteral("Tip: The default backup folder is '%1'.").arg(FBackupFolder));
    }
    // The days differ from both the order of creation and the order of the names, so sorting by
    // either would not give the expected list. NotABackup.txt is the newest and would head the
    // list if it were not filtered out.
    const struct {
        const char* Name;
        int Day;
    } files[] = {{"Old.cvqwbak", 1}, {"Newest.cvqwbak", 20}, {"Middle.cvqwbak", 10}, {"NotABackup.txt", 30}};
    for (const auto& file : files) {
        const QString path = FBackupFolder + QString::fromUtf8(file.Name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        SetModified(path, QDateTime(QDate(2024, 3, file.Day), QTime(8, 0)));
    }
    std::unique_ptr<TRestoreForm> form = RestoreForm();
    EXPECT_EQ(Rows(*form->lvDefaultBackupFiles()), (QStringList{"Newest.cvqwbak", "Middle.cvqwbak", "Old.cvqwbak"}));
    EXPECT_TRUE(form->rbFromDefaultFolder()->isChecked());
    EXPECT_TRUE(form->lvDefaultBackupFiles()->topLevelItem(0)->isSelected());
    EXPECT_FALSE(form->btnBrowse()->isEnabled());
    EXPECT_TRUE(form->btnOK()->isEnabled());
    form->lvDefaultBackupFiles()->clearSelection();
    EXPECT_FALSE(form->btnOK()->isEnabled());
    form->lvDefaultBackupFiles()->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(form->btnOK()->isEnabled());
}

TEST_F(BackupFrmTest, ABackupAndItsRestoreBringBackTheDataAsItWas)
{
    const QString before = ContactName();
    std::unique_ptr<TBackupForm> backup = BackupForm();
    // click() returns after the whole backup, so the message and the result can be read straight
    // away.
    backup->btnOK()->click();
    const QString file = FBackupFolder + QStringLiteral("MyData.cvqwbak");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Backing up to file '%1' succeeded.").arg(file)});
    EXPECT_EQ(backup->result(), mrOk);
    ASSERT_TRUE(QFileInfo(file).isFile());

    RenameContact(QStringLiteral("Changed after the backup"));
    // Makes sure that the change was stored; otherwise the restored name would prove nothing.
    ASSERT_EQ(ContactName(), QStringLiteral("Changed after the backup"));
    Messages.clear();
    std::unique_ptr<TRestoreForm> restore = RestoreForm();
    ASSERT_EQ(Rows(*restore->lvDefaultBackupFiles()), QStringList{"MyData.cvqwbak"});
    restore->btnOK()->click();
    EXPECT_EQ(Messages, QStringList({TXoRSStore::Sole()->RestoreWarning(),
                                     QStringLiteral("Restoring data from file '%1' was successful.").arg(file)}));
    EXPECT_EQ(restore->result(), mrOk);
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), FDataFile);
    EXPECT_EQ(ContactName(), before);
    EXPECT_EQ(QDir(FilePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList{"MyData.cvqw"})
        << "no copy of the replaced file stays behind";

    // over an existing backup the user is asked; No keeps it
    Messages.clear();
    Yes = false;
    std::unique_ptr<TBackupForm> again = BackupForm();
    // The backup exists by now, so the dialog opens with the date box ticked. Unticking it brings
    // back the plain name, which leads to the question.
    again->cbAppendDate()->click();
    again->btnOK()->click();
    EXPECT_EQ(
        Messages,
        QStringList{QStringLiteral("The file '%1' already exists. Are you sure you want to overwrite it?").arg(file)});
    EXPECT_NE(again->result(), mrOk);
}

// The window is asked before the restore closes the file; its refusal (an
// editor with unsaved changes) restores nothing and keeps the dialog open.
TEST_F(BackupFrmTest, ARestoreTheWindowRefusesRestoresNothing)
{
    const QString before = ContactName();
    ASSERT_TRUE(FMgr->Backup(FBackupFolder + QStringLiteral("MyData.cvqwbak")));
    RenameContact(QStringLiteral("Unsaved elsewhere"));
    FClient.AllowClose = false;
    // Drops what opening the file in SetUp() and the backup may have logged.
    FClient.Log.clear();
    std::unique_ptr<TRestoreForm> restore = RestoreForm();
    restore->btnOK()->click();
    EXPECT_EQ(FClient.Log, QStringList{"CanClose"});
    EXPECT_EQ(Messages, QStringList{TXoRSStore::Sole()->RestoreWarning()}) << "asked before the window";
    EXPECT_NE(restore->result(), mrOk);
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), FDataFile);
    EXPECT_EQ(ContactName(), QStringLiteral("Unsaved elsewhere"));

    FClient.AllowClose = true;
    // The same dialog is used again, which shows that the refusal left it ready for a second try.
    restore->btnOK()->click();
    EXPECT_EQ(restore->result(), mrOk);
    EXPECT_EQ(ContactName(), before);
}

// A restore over the open file replaces all of its data: the user is asked
// first, with No as the default answer; No asks nothing of the window, keeps
// the file's data and the dialog open, Yes restores.
TEST_F(BackupFrmTest, RestoringOverTheOpenFileAsksFirstAndNoKeepsItsData)
{
    const QString before = ContactName();
    const QString backup = FBackupFolder + QStringLiteral("MyData.cvqwbak");
    ASSERT_TRUE(FMgr->Backup(backup));
    RenameContact(QStringLiteral("Added after the backup"));
    const QString warning = TXoRSStore::Sole()->RestoreWarning();
    // Starts with a button that the check does not expect, so the test fails if the warning is not
    // shown.
    TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK;
    // Wraps the handler from SetUp(): the init capture copies it before the assignment replaces
    // it, so the wrapper calls the old one and not itself.
    FAnswerer.OnMessageBox = [this, &warning, &defaultButton, answer = FAnswerer.OnMessageBox](
                                 const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        if (ARequest.Text == warning)
            defaultButton = ARequest.DefaultButton;
        return answer(ARequest, AResult);
    };
    Yes = false;
    FClient.Log.clear();
    std::unique_ptr<TRestoreForm> restore = RestoreForm();
    restore->btnOK()->click();
    EXPECT_EQ(Messages, QStringList{warning});
    EXPECT_EQ(defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(FClient.Log.isEmpty()) << "the window is asked nothing, nothing closes";
    EXPECT_NE(restore->result(), mrOk) << "No keeps the dialog";
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), FDataFile);
    EXPECT_EQ(ContactName(), QStringLiteral("Added after the backup"));

    Yes = true;
    Messages.clear();
    restore->btnOK()->click();
    EXPECT_EQ(Messages,
              QStringList({warning, QStringLiteral("Restoring data from file '%1' was successful.").arg(backup)}));
    EXPECT_EQ(restore->result(), mrOk);
    EXPECT_EQ(ContactName(), before);
}

TEST_F(BackupFrmTest, EveryDrivesBackupIsReportedAndAFailedOneIsNeverCalledASuccess)
{
    const QString good = Drive(QStringLiteral("good"));
    const QString readOnly = Drive(QStringLiteral("readonly"));
    Drives = {good, readOnly};
    // Replaces the copy step: a target on the second drive fails with an error text, any other is
    // copied for real. readOnly is captured by value because the function stays set until
    // TearDown(), after the local is gone.
    TXoDBFileMgr::SetCopyFileFunc([readOnly](const QString& ASource, const QString& ADest, QString& AError) {
        if (ADest.startsWith(readOnly)) {
            AError = QStringLiteral("Read-only file system");
            return false;
        }
        return TXoDBFileMgr::CopyFileSafely(ASource, ADest, AError);
    });
    std::unique_ptr<TBackupForm> form = BackupForm();
    form->btnBackupToUSB()->click();
    // Two drives give one box with a line for each, in the order of Drives.
    ASSERT_EQ(Messages.size(), 1);
    const QStringList lines = Messages.first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The name holds the time of the backup, so it is read from the folder instead of being
    // predicted.
    const QStringList written = QDir(TBackupFiles::RemovableBackupFolder(good)).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Backing up to file '%1' succeeded.")
                            .arg(TBackupFiles::RemovableBackupFolder(good) + written.first()));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Failed to back up to file '") +
                                    TBackupFiles::RemovableBackupFolder(readOnly)))
        << lines[1].toStdString();
    EXPECT_TRUE(written.first().startsWith(QStringLiteral("MyData.cvqw-")));
    // Nothing partial may remain. The list is also empty if the folder was not made.
    EXPECT_TRUE(QDir(TBackupFiles::RemovableBackupFolder(readOnly)).entryList(QDir::Files).isEmpty());
    // One drive that worked is enough for the dialog to close with OK.
    EXPECT_EQ(form->result(), mrOk);

    // one target that fails: the failure is told, never a success
    Messages.clear();
    std::unique_ptr<TBackupForm> single = BackupForm();
    // Set before the click on Browse, whose file dialog then accepts this name; the copy fails
    // because the path begins with readOnly.
    ChosenFile = readOnly + QStringLiteral("Single.cvqwbak");
    single->btnBrowse()->click();
    ASSERT_EQ(single->edtBackupToFile()->text(), ChosenFile);
    single->btnOK()->click();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Failed to back up to file '%1'.").arg(ChosenFile)});
    EXPECT_EQ(TOptions::Sole()->BackupPath(), readOnly);
}

TEST_F(BackupFrmTest, RestoreFromTheDrivesTakesTheLatestStampOfEitherDrive)
{
    const QString first = Drive(QStringLiteral("first"));
    const QString second = Drive(QStringLiteral("second"));
    // The third drive has no backup folder and must not get in the way.
    Drives = {first, second, Drive(QStringLiteral("empty"))};
    QDir().mkpath(TBackupFiles::RemovableBackupFolder(first));
    QDir().mkpath(TBackupFiles::RemovableBackupFolder(second));
    // the latest stamp lies on the first drive, the later file name on the second
    RenameContact(QStringLiteral("Latest"));
    // Each backup holds the contact's name at that moment. The stamps contradict the order of
    // writing: the one of 20211231 is written first and lies on the first drive, so neither the
    // last file written nor the last drive searched gives "Latest".
    ASSERT_TRUE(FMgr->Backup(TBackupFiles::RemovableBackupFolder(first) +
                             QStringLiteral("MyData.cvqw-20211231000000000.jxwbackup")));
    RenameContact(QStringLiteral("Earlier"));
    ASSERT_TRUE(FMgr->Backup(TBackupFiles::RemovableBackupFolder(second) +
                             QStringLiteral("MyData.cvqw-20201231235959123.jxwbackup")));
    RenameContact(QStringLiteral("Now"));

    std::unique_ptr<TRestoreForm> form = RestoreForm();
    form->btnRestoreFromUSB()->click();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(ContactName(), QStringLiteral("Latest"));
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), FDataFile);

    // without drives nothing happens
    Drives.clear();
    Messages.clear();
    // The drives function reads Drives when called, so the emptied list takes effect here.
    std::unique_ptr<TRestoreForm> none = RestoreForm();
    none->btnRestoreFromUSB()->click();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_NE(none->result(), mrOk);
}

TEST_F(BackupFrmTest, RestoringOverAnotherExistingDataFileAsksFirst)
{
    const QString drive = Drive(QStringLiteral("usb"));
    Drives = {drive};
    QDir().mkpath(TBackupFiles::RemovableBackupFolder(drive));
    // Restored, this becomes Other.cvqw in the folder of the open file, and so a different target
    // from MyData.cvqw.
    const QString backup =
        TBackupFiles::RemovableBackupFolder(drive) + QStringLiteral("Other.cvqw-20211231000000000.jxwbackup");
    RenameContact(QStringLiteral("From the backup"));
    ASSERT_TRUE(FMgr->Backup(backup));
    // another data file of that name beside the open one
    const QString other = FilePath(QStringLiteral("data/Other.cvqw"));
    {
        // The block closes the file, which writes its text to disk before the restore starts.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not to be lost unasked");
    }
    Yes = false;
    std::unique_ptr<TRestoreForm> form = RestoreForm();
    form->btnRestoreFromUSB()->click();
    // The sole message is the question about overwriting. The warning about the open file does not
    // appear, because the target is another file.
    EXPECT_EQ(
        Messages,
        QStringList{QStringLiteral("The file '%1' already exists. Are you sure you want to overwrite it?").arg(other)});
    EXPECT_NE(form->result(), mrOk) << "No stops silently and keeps the dialog";
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not to be lost unasked"));
    kept.close();
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), FDataFile);

    Yes = true;
    Messages.clear();
    form->btnRestoreFromUSB()->click();
    EXPECT_EQ(form->result(), mrOk);
    // The manager now has the restored file open instead of the one it started with.
    EXPECT_EQ(TXoDBFileBase::Sole()->FilePathName(), other);
    EXPECT_EQ(ContactName(), QStringLiteral("From the backup"));
}
