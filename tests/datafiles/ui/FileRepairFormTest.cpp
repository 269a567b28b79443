// The repair wizard worked offscreen: its steps and texts, the backup list,
// an automatic repair that succeeds, fails or is given up, a restore from a
// real Firebird backup, a backup that fails its check (set aside before it is
// deleted, and kept when it cannot be set aside), and the support mail.

#include "AccessFileTestSupport.h"
#include "AppInfo.h"
#include "FileRepairFrm.h"
#include "Local.h"
#include "Options.h"
#include "PasswordDialogTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString Password = QStringLiteral("pw");

// Runs the wizard without a user. Execute hooks the modal form and hands it to the test's own
// function, message boxes are answered from AnswerYes, and fakes stand in for the Access opener
// and the password prompts. The backup folder lies under FDir, so the list shows only what a test
// puts there.
class FileRepairFormTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TOptions::Sole()->SetAutoBackupPath(FBackupFolder);
        QDir().mkpath(FBackupFolder);
        // The opener is told which bytes and password count as a whole file. A test that sets
        // Expected to other bytes makes the automatic repair fail.
        FOpener->Expected = FAccess;
        FOpener->Password = Password;
        // AnswerYes is read anew for each box, so a test can refuse first and agree later within
        // one run of the wizard.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = AnswerYes ? mrYes : mrNo;
            return true;
        };
    }

    // Shows the wizard; AWork works it as the user would.
    bool Execute(const QString& AFile, QString& APassword, const std::function<void(TFileRepairForm&)>& AWork)
    {
        // AWork runs in place of the modal loop, inside the call to TFileRepairForm::Execute
        // below. That is why capturing it by reference is enough.
        FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            auto* form = dynamic_cast<TFileRepairForm*>(&AForm);
            if (!form)
                return false;
            AWork(*form);
            // QDialog::Rejected is 0, which is also the result of a form that nobody has closed,
            // so both count as a cancel. Any other value, such as the one set by done(mrCancel),
            // passes through unchanged.
            AResult = form->result() == QDialog::Rejected ? mrCancel : TModalResult(form->result());
            return true;
        };
        // APassword goes both ways: it fills the wizard's password box and, after a successful
        // repair, holds the password that worked.
        return TFileRepairForm::Execute(AFile, APassword);
    }
    QString Backup(const QString& AName, const QByteArray& ABytes) const
    {
        return TInstallationTest::WriteFileAt(FBackupFolder + AName, ABytes);
    }
    // Turns each row into one string from columns 0 and 2, for example "Notes.cvq |
    // Recommendation", or just "Other.cvq" when column 2 is empty.
    static QStringList Rows(const TFileRepairForm& AForm)
    {
        QStringList rows;
        for (int i = 0; i < AForm.lvAutoBackupFiles()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = AForm.lvAutoBackupFiles()->topLevelItem(i);
            rows << item->text(0) + (item->text(2).isEmpty() ? QString() : QStringLiteral(" | ") + item->text(2));
        }
        return rows;
    }
    // Finds the button by its object name and insists that the current step shows it, so a test
    // cannot press a button that a user could not reach. The ASSERTs leave only this helper; the
    // calling function goes on after a failure.
    static void Click(TFileRepairForm& AForm, const char* AButton)
    {
        auto* button = AForm.findChild<QPushButton*>(QString::fromLatin1(AButton));
        ASSERT_NE(button, nullptr) << AButton;
        // isVisibleTo asks whether the button would show if the form did, so it also works for a
        // form that is not on the screen.
        ASSERT_TRUE(button->isVisibleTo(&AForm)) << AButton;
        button->click();
    }

    // The slash at the end matters, because file names are appended directly.
    QString FBackupFolder = FDir.FilePath(QStringLiteral("auto/"));
    // Leaves three chunks' worth of bytes plus 100 behind offset 1040, where Damaged starts to
    // scramble.
    QByteArray FAccess = AccessBytes(1040 + 3 * TXoFileContentEncryption::ChunkSize + 100);
    std::shared_ptr<TFakeAccessOpener> FOpener = std::make_shared<TFakeAccessOpener>();
    // Members are initialized in the order of their declaration, so each scope has to follow the
    // object it installs.
    TAccessOpenerScope FOpenerScope{FOpener};
    std::shared_ptr<TScriptedRepairPrompts> FPrompts = std::make_shared<TScriptedRepairPrompts>();
    TRepairPromptsScope FPromptsScope{FPrompts};
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FScope{&FAnswerer};
    QStringList Messages;
    bool AnswerYes = true;
};

// Scrambled content left behind by an interrupted decryption.
QByteArray Damaged(const QByteArray& AAccess)
{
    // A successful repair has to undo this and give back the original bytes exactly, which the
    // tests check against FAccess.
    return RefScramble(AAccess, 1040, AAccess.size(), TXoFileContentEncryption::SeedTable[2],
                       TFileContentEncryptionKind::fcekStrong);
}

} // namespace

TEST_F(FileRepairFormTest, TheStepsShowTheirTextsAndTheBackupListItsChoices)
{
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), QByteArray("x"));
    Backup(QStringLiteral("Notes.cvq"), "1");
    Backup(QStringLiteral("Notes-261201.cvq"), "2");
    Backup(QStringLiteral("Other.cvq"), "3");
    QFile old(FBackupFolder + QStringLiteral("Notes.cvq"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The files are written within moments of each other, so the age is set explicitly. Three days
    // back makes Notes-261201.cvq the newer of the two backups of Notes.cvq.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    old.close();
    QString password = Password;
    const bool ok = Execute(file, password, [&](TFileRepairForm& AForm) {
        EXPECT_EQ(AForm.windowTitle(), QStringLiteral("File Repair Wizard"));
        EXPECT_EQ(AForm.CurrentStep(), TFileRepairForm::StepAutoRepair);
        EXPECT_EQ(AForm.pnlTitle()->text(), QStringLiteral(" Current step: Try to repair the file automatically"));
        EXPECT_EQ(AForm.edtPassword_AutoRepair()->text(), Password);
        EXPECT_EQ(AForm.edtPassword_AutoRepair()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(AForm.Memo(TFileRepairForm::StepAutoRepair)
                        ->toPlainText()
                        .startsWith(QStringLiteral("Sorry, the file '") + file +
                                    QStringLiteral("' cannot be opened properly.\n\nThis could be caused")));
        EXPECT_TRUE(AForm.Memo(TFileRepairForm::StepSelectRestoreMethod)
                        ->toPlainText()
                        .contains(QStringLiteral("described below:\n\n1. When the software closes")));
        EXPECT_TRUE(AForm.Memo(TFileRepairForm::StepContactAuthor)
                        ->toPlainText()
                        .endsWith(QStringLiteral("our support team will tell you how to go on.")));
        // Only the newest backup of the damaged file, until the box is cleared.
        EXPECT_EQ(Rows(AForm), QStringList{QStringLiteral("Notes-261201.cvq")});
        AForm.cbOnlyDisplayLastBackupFile()->click();
        // Other.cvq was written last and still comes last: backups of the damaged file go first,
        // the newest of them on top with the recommendation.
        EXPECT_EQ(Rows(AForm), (QStringList{QStringLiteral("Notes-261201.cvq | Recommendation"),
                                            QStringLiteral("Notes.cvq"), QStringLiteral("Other.cvq")}));
        // The first row is preselected, so btnRestoreNow works on the recommended backup without a
        // further choice.
        EXPECT_EQ(AForm.lvAutoBackupFiles()->currentItem(), AForm.lvAutoBackupFiles()->topLevelItem(0));

        Click(AForm, "btnCancel_AutoRepair");
    });
    EXPECT_FALSE(ok);
    // A cancelled wizard leaves the caller's password as it was.
    EXPECT_EQ(password, Password);

    // Without a backup of the damaged file every backup shows and the box is hidden.
    QFile::remove(FBackupFolder + QStringLiteral("Notes.cvq"));
    QFile::remove(FBackupFolder + QStringLiteral("Notes-261201.cvq"));
    Execute(file, password, [&](TFileRepairForm& AForm) {
        EXPECT_EQ(Rows(AForm), QStringList{QStringLiteral("Other.cvq")});
        EXPECT_FALSE(AForm.cbOnlyDisplayLastBackupFile()->isVisibleTo(&AForm));
        // Called directly, since the wizard still stands at its first step and Click would demand
        // a visible button.
        AForm.btnContactAuthorClick();
        // Other.cvq is still there to restore from, so the way back to the other methods stays
        // open.
        EXPECT_TRUE(AForm.btnSelectAnotherMethod_ContactAuthor()->isVisibleTo(&AForm));
        AForm.done(mrCancel);
    });
}

TEST_F(FileRepairFormTest, StepsLeadToEachOtherAndEveryCancelCloses)
{
    // A repair that cannot make the file whole.
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), Damaged(FAccess));
    // No repaired content can equal these bytes, so every btnStartRepair below fails and leads on
    // to the choice of a method.
    FOpener->Expected = QByteArray("never");
    // At least one backup is needed here. Without any, a failed repair skips the choice and goes
    // straight to the support mail.
    Backup(QStringLiteral("Notes.cvq"), "1");
    QString password = Password;
    // Each of the three buttons sits on a different step, so every round walks through all steps
    // first and then cancels from its own.
    for (const char* cancel :
         {"btnCancel_SelectRestoreMethod", "btnCancel_RestoreFromAutoBackupFile", "btnCancel_ContactAuthor"}) {
        SCOPED_TRACE(cancel);
        EXPECT_FALSE(Execute(file, password, [&](TFileRepairForm& AForm) {
            Click(AForm, "btnStartRepair");
            EXPECT_EQ(AForm.CurrentStep(), TFileRepairForm::StepSelectRestoreMethod);
            Click(AForm, "btnRestoreFromAutoBackupFile");
            EXPECT_EQ(AForm.pnlTitle()->text(),
                      QStringLiteral(" Current step: Try to restore data from an automatic backup file"));
            Click(AForm, "btnSelectAnotherMethod_RestoreFromAutoBackupFile");
            Click(AForm, "btnContactAuthor");
            EXPECT_EQ(AForm.CurrentStep(), TFileRepairForm::StepContactAuthor);
            Click(AForm, "btnSelectAnotherMethod_ContactAuthor");
            EXPECT_EQ(AForm.CurrentStep(), TFileRepairForm::StepSelectRestoreMethod);
            // The walk ends at the choice of a method, where the first button is. The other two
            // need one more step before Click finds them visible.
            if (QByteArray(cancel) == "btnCancel_RestoreFromAutoBackupFile")
                Click(AForm, "btnRestoreFromAutoBackupFile");
            if (QByteArray(cancel) == "btnCancel_ContactAuthor")
                Click(AForm, "btnContactAuthor");
            Click(AForm, cancel);
            EXPECT_EQ(AForm.result(), int(mrCancel));
        }));
    }
}

TEST_F(FileRepairFormTest, AnAutomaticRepairClosesWithThePasswordThatWorked)
{
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), Damaged(FAccess));
    // The only answer the prompt will give. The repair starts with "forgotten", fails with it and
    // gets the right password from here.
    FPrompts->Typed = {Password};
    QString password = QStringLiteral("forgotten");
    EXPECT_TRUE(Execute(file, password, [&](TFileRepairForm& AForm) {
        Click(AForm, "btnStartRepair");
        // The box takes over the password that worked, and Execute then hands it back to the
        // caller.
        EXPECT_EQ(AForm.edtPassword_AutoRepair()->text(), Password);
    }));
    EXPECT_EQ(password, Password);
    EXPECT_TRUE(ReadWholeFile(file) == FAccess);

    // Giving up at the password prompt closes the wizard.
    FDir.WriteFile(QStringLiteral("Notes.cvq"), Damaged(FAccess));
    // The damaged file was written again because the first repair had made it whole. The single
    // scripted answer is used up by now, so this time the prompt is given up.
    password = QStringLiteral("forgotten");
    EXPECT_FALSE(Execute(file, password, [&](TFileRepairForm& AForm) {
        Click(AForm, "btnStartRepair");
        // No cancel button was pressed: giving up at the prompt closes the wizard from within
        // btnStartRepair.
        EXPECT_EQ(AForm.result(), int(mrCancel));
    }));
    EXPECT_EQ(password, QStringLiteral("forgotten"));

    // A repair that fails without any backup leads to the support mail.
    FOpener->Expected = QByteArray("never");
    Execute(file, password, [&](TFileRepairForm& AForm) {
        // With the right password typed in, the failure comes from the content alone and not from
        // the password.
        AForm.edtPassword_AutoRepair()->setText(Password);
        Click(AForm, "btnStartRepair");
        EXPECT_EQ(AForm.CurrentStep(), TFileRepairForm::StepContactAuthor);
        // No backup exists in this test, so there is no other method to go back to.
        EXPECT_FALSE(AForm.btnSelectAnotherMethod_ContactAuthor()->isVisibleTo(&AForm));
        AForm.done(mrCancel);
    });
}

TEST_F(FileRepairFormTest, ARestoreSetsTheDamagedFileAsideAndOpensTheDecryptedBackup)
{
    const QString made = MakeFile(QStringLiteral("Made.cvqw"), Password);
    // The backup is stored encrypted, so the restore has to decrypt it as well as copy it; the
    // check for "firebird" below proves that it did.
    TXoDBFileEncryptionFacade::Encrypt(made, Password, false);
    const QString backup = Backup(QStringLiteral("Notes.cvqw"), ReadWholeFile(made));
    QFile::remove(made);
    const QByteArray damaged("a damaged data file");
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvqw"), damaged);
    QString password = Password;
    EXPECT_TRUE(Execute(file, password, [&](TFileRepairForm& AForm) {
        AForm.btnRestoreFromAutoBackupFileClick();
        // The first click is refused and must leave the damaged file untouched. The second one,
        // answered with yes, restores.
        AnswerYes = false;
        Click(AForm, "btnRestoreNow");
        EXPECT_TRUE(ReadWholeFile(file) == damaged);
        AnswerYes = true;
        Click(AForm, "btnRestoreNow");
    }));
    // value(0) gives an empty string if no box came up, so the test fails with a message instead
    // of reading past the end of the list.
    EXPECT_EQ(Messages.value(0),
              QStringLiteral("Are you sure you want to restore data from the automatic backup file '") + backup +
                  QStringLiteral("'?"));
    EXPECT_EQ(password, Password);
    EXPECT_EQ(StoredFileKind(file), QStringLiteral("firebird"));
    // The damaged file is kept beside the restored one, with ".invalid" added to its full name.
    EXPECT_TRUE(ReadWholeFile(file + QStringLiteral(".invalid")) == damaged);
    EXPECT_TRUE(QFile::exists(backup));
    // Shows that the restored file really opens with the returned password, not just that it looks
    // like a database.
    DBFile().Open(file, password);
    EXPECT_TRUE(DBFile().Active());
}

TEST_F(FileRepairFormTest, ABackupThatFailsItsCheckIsDeletedOnlyOnceSetAside)
{
    // Names for files set aside can carry the date or the date and time. The fixed clock makes
    // them predictable: 14 December 2026, 01:30:05 gives "-261214" and "-261214 013005", the names
    // blocked by folders below.
    SetClock([] { return EncodeDateTime(2026, 12, 14, 1, 30, 5, 0); });
    // Puts the real clock back however the test ends, also when an ASSERT returns early.
    struct TClockGuard {
        ~TClockGuard() { SetClock({}); }
    } clockGuard;
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), QByteArray("damaged"));
    const QString kept = Backup(QStringLiteral("Notes-261201.cvq"), QByteArray(5000, 'k'));
    const QString broken = Backup(QStringLiteral("Notes.cvq"), QByteArray(5000, 'b'));
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Age goes by the modification time, not by the date in the name. This makes Notes.cvq the
    // newest backup, so it is the first to be tried.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    old.close();
    // The names the kept backup would be set aside under are taken by folders.
    for (const QString& taken :
         {kept + QStringLiteral(".invalid"), FBackupFolder + QStringLiteral("Notes-261201.cvq-261214.invalid"),
          FBackupFolder + QStringLiteral("Notes-261201.cvq-261214 013005.invalid")})
        ASSERT_TRUE(QDir().mkpath(taken));
    QString password;
    Execute(file, password, [&](TFileRepairForm& AForm) {
        AForm.btnRestoreFromAutoBackupFileClick();
        AForm.cbOnlyDisplayLastBackupFile()->click();
        ASSERT_EQ(Rows(AForm).size(), 2);
        EXPECT_EQ(Rows(AForm).value(0), QStringLiteral("Notes.cvq | Recommendation"));
        // Takes the preselected Notes.cvq. It fails its check, is set aside and deleted, and its
        // row disappears. The row that remains carries no recommendation.
        Click(AForm, "btnRestoreNow");
        EXPECT_EQ(Rows(AForm), QStringList{QStringLiteral("Notes-261201.cvq")});
        // Now the remaining backup fails its check too, but every name for setting it aside is
        // taken, so both the file and its row must stay.
        Click(AForm, "btnRestoreNow");
        EXPECT_EQ(Rows(AForm), QStringList{QStringLiteral("Notes-261201.cvq")});
        AForm.done(mrCancel);
    });
    const QString invalidMessage = QStringLiteral("'") + broken + QStringLiteral("' is not a valid ") +
                                   TAppInfo::ProductName() + QStringLiteral(" backup file.");
    EXPECT_TRUE(Messages.contains(invalidMessage));
    EXPECT_FALSE(QFile::exists(broken));
    // The rejected backup survives in two places: beside its old location with ".invalid" added,
    // and under its own name in the folder for invalid backups.
    EXPECT_EQ(ReadWholeFile(broken + QStringLiteral(".invalid")), QByteArray(5000, 'b'));
    EXPECT_EQ(ReadWholeFile(TAppInfo::DefaultAutoBackupInvalidFilesPath() + QStringLiteral("Notes.cvq")),
              QByteArray(5000, 'b'));
    // It could not be set aside: it stays.
    EXPECT_EQ(ReadWholeFile(kept), QByteArray(5000, 'k'));
    // Neither failed restore may touch the damaged file itself.
    EXPECT_EQ(ReadWholeFile(file), QByteArray("damaged"));
}

TEST_F(FileRepairFormTest, TheSupportMailNamesAddressSubjectAndBodyButNeverThePassword)
{
    QList<QUrl> opened;
    // Catches the link instead of starting a mail program. The opener is set for the whole class,
    // so the previous one is kept to be put back.
    const TFileRepairForm::TUrlOpener previous = TFileRepairForm::SetUrlOpener([&](const QUrl& AUrl) {
        opened << AUrl;
        return true;
    });
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), QByteArray("x"));
    QString password = QStringLiteral("s3cret-Pass");
    EXPECT_FALSE(Execute(file, password, [&](TFileRepairForm& AForm) {
        AForm.btnContactAuthorClick();
        Click(AForm, "btnSendEmail");
    }));
    // Comes before the first ASSERT, which could leave the test early. The replaced opener refers
    // to the local list and must not outlive it.
    TFileRepairForm::SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // In a mailto link the address is the path, while subject and body are query items.
    EXPECT_EQ(url.path(), TLocal::Sole()->SupportEmail());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Please help me repair a data file"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("Hi! Can you please help me repair a data file? Thank you very much! "
                                               "\nThe file to repair is in the attachment.")));
    // Looks for the first part of the password only, so a shortened or partly encoded copy is
    // found too. The readable and the encoded form of the link are both searched.
    EXPECT_FALSE(url.toString(QUrl::PrettyDecoded).contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(url.toEncoded().contains("s3cret"));
}

TEST_F(FileRepairFormTest, TheLoginDialogAsksForThePasswordOfARepairUntilTheRepairTakesIt)
{
    // From here on a repair asks through the login dialog instead of the scripted prompts of the
    // fixture.
    TFileRepairForm::Register();
    const QString file = FDir.WriteFile(QStringLiteral("Notes.cvq"), Damaged(FAccess));
    TDialogScript script;
    QString prompt;
    // Copies the text out while the dialog exists, because it is checked only after the repair has
    // ended.
    script.BeforeAttempts = [&](QDialog& AForm) {
        prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        EXPECT_FALSE(AForm.findChild<QCheckBox*>(QStringLiteral("cbRememberPassword"))->isVisibleTo(&AForm));
    };
    // One entry per attempt: "nope" is refused with a message and the dialog stays open, then the
    // right password closes it.
    script.Inputs = {{{QStringLiteral("edtPassword"), QStringLiteral("nope")}},
                     {{QStringLiteral("edtPassword"), Password}}};
    // Already wrong on the way in, so the repair has to ask.
    QString password = QStringLiteral("stale");
    // Calls the repair directly, without the wizard around it.
    EXPECT_EQ(TXoDBFileRepair::Repair(file, password, true), TFileRepairResult::frrSuccess);
    EXPECT_EQ(password, Password);
    // The copy being repaired is shown under the damaged file's name.
    EXPECT_TRUE(prompt.contains(QStringLiteral("'Notes.cvq'"))) << prompt.toStdString();
    // An ASSERT, because the lines below index both attempts.
    ASSERT_EQ(script.Attempts().size(), 2u);
    EXPECT_EQ(script.Attempts()[0].Messages,
              QStringList{QStringLiteral("The password is invalid. Please re-enter it.")});
    EXPECT_TRUE(script.Attempts()[1].Closed);
    EXPECT_TRUE(ReadWholeFile(file) == FAccess);
}
