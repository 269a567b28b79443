// The upgrade dialog, worked through the dialog answerer: its rows, Start
// running the upgraders in order, Cancel before and during the run, and an
// upgrader's error.

#include "UpgradeDBFileFrm.h"
#include "qvDialogAnswers.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Plays one upgrade without touching a file. It tells the reporter about its progress, lets the
// test step in through DuringRun, and then ends as cancelled, failed or completed.
class TFakeUpgrader : public IDBFileUpgrader {
public:
    explicit TFakeUpgrader(QString AOriginal) : FOriginal(std::move(AOriginal)) {}
    void StartUpgrade() override
    {
        ++Starts;
        // The reporter is used unchecked, so the dialog must have set it before it starts the run.
        FReporter->SetItemState(1, QStringLiteral("In Progress"));
        FReporter->SetProgress(QStringLiteral("Working"), 40);
        // Comes before the checks of Cancelled and Error, so what the test does here decides how
        // this same run ends.
        if (DuringRun)
            DuringRun();
        // A cancel wins over an error. The reporter hears of the end before the exception leaves.
        // The leading colons are needed: plain Abort() would call the member, which only sets the
        // flag.
        if (Cancelled) {
            FReporter->UpgradeAborted();
            ::Abort();
        }
        if (!Error.isEmpty()) {
            FReporter->UpgradeAborted();
            throw Exception(Error);
        }
        FReporter->SetItemState(1, QStringLiteral("Completed"));
        FReporter->UpgradeFinished();
    }
    // Stops nothing by itself; StartUpgrade looks at the flag after DuringRun.
    void Abort() override { Cancelled = true; }
    QString GetOriginalFile() override { return FOriginal; }
    QStringList GetUpgradeItemTypes() override { return {"Contacts", "Tasks", "Events"}; }
    bool CanSetIsPureFirebirdFile() override { return false; }
    // Hides "Events", so two of the three items get a row.
    bool IsUpgradeItemVisible(int32_t AIndex) override { return AIndex != 2; }
    void SetProgressReporter(IDBFileUpgradeProgressReporter* AReporter) override { FReporter = AReporter; }

    int Starts = 0;
    bool Cancelled = false;
    QString Error;
    std::function<void()> DuringRun;
    IDBFileUpgradeProgressReporter* FReporter = nullptr;

private:
    QString FOriginal;
};

// Answers the dialog's questions and collects both questions and errors, so a test can also prove
// that there were none.
class UpgradeDBFileFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Questions << ARequest.Text;
            // AnswerYes is read when the question comes, so a test can change its mind during a
            // run.
            AResult = AnswerYes ? mrYes : mrNo;
            return true;
        };
        TUIUtils::SetExceptionHandler([this](std::exception_ptr AError) {
            try {
                std::rethrow_exception(AError);
            } catch (const std::exception& e) {
                Errors << QString::fromUtf8(e.what());
            }
        });
    }
    void TearDown() override { TUIUtils::SetExceptionHandler({}); }

    // Shows the dialog; AWork works it as the user would.
    bool Execute(const TDBFileUpgraderDynArray& AUpgraders, const std::function<void(TUpgradeDBFileForm&)>& AWork,
                 bool AShowPureFirebird = false)
    {
        // Holds references to the arguments, so it is good only until Execute returns; each call
        // sets a new one.
        FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            auto* form = dynamic_cast<TUpgradeDBFileForm*>(&AForm);
            // Any other dialog is left unanswered.
            if (!form)
                return false;
            AWork(*form);
            // Passes on the result the dialog set itself, so the return value of Execute shows how
            // it really closed.
            AResult = form->result();
            return true;
        };
        return TUpgradeDBFileForm::Execute(AUpgraders, AShowPureFirebird);
    }

    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FScope{&FAnswerer};
    QStringList Questions;
    QStringList Errors;
    bool AnswerYes = true;
    TFakeUpgrader FFirst{QStringLiteral("/data/old/notes.xof")};
    TFakeUpgrader FSecond{QStringLiteral("/data/old/notes1.cvqx")};
};

} // namespace

TEST_F(UpgradeDBFileFormTest, StartRunsTheUpgradersInOrderAndClosesWithOK)
{
    QStringList shownFiles;
    FSecond.DuringRun = [&] { shownFiles << QStringLiteral("second"); };
    const bool ok = Execute({&FFirst, &FSecond}, [&](TUpgradeDBFileForm& AForm) {
        EXPECT_TRUE(AForm.lblInfo()->text().contains(QStringLiteral("'notes.xof'")));
        EXPECT_TRUE(AForm.cbIsPureFirebirdFile()->isHidden());
        // One row per visible item, with the item's index as its data.
        ASSERT_EQ(AForm.lvUpgradeItems()->topLevelItemCount(), 2);
        EXPECT_EQ(AForm.lvUpgradeItems()->topLevelItem(1)->text(0), QStringLiteral("Tasks"));
        EXPECT_EQ(AForm.lvUpgradeItems()->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
        // Set only here because it needs the form. It runs inside btnStartClick, after the second
        // upgrader has reported 40.
        FSecond.DuringRun = [&] {
            EXPECT_TRUE(AForm.lblInfo()->text().contains(QStringLiteral("'notes1.cvqx'")));
            EXPECT_EQ(AForm.CurrentUpgraderIndex(), 1);
            EXPECT_EQ(AForm.pbProgress()->value(), 40);
            EXPECT_EQ(AForm.lblProgress()->text(), QStringLiteral("Working"));
            EXPECT_TRUE(AForm.btnStart()->isHidden());
        };
        AForm.btnStartClick();
        // btnStartClick returns after both runs, so this row shows the state the second upgrader
        // reported last.
        EXPECT_EQ(AForm.lvUpgradeItems()->topLevelItem(1)->text(1), QStringLiteral("Completed"));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(FFirst.Starts, 1);
    EXPECT_EQ(FSecond.Starts, 1);
    EXPECT_TRUE(Questions.isEmpty());
    // The dialog is gone and no upgrader reports to it any more.
    EXPECT_EQ(FFirst.FReporter, nullptr);
}

TEST_F(UpgradeDBFileFormTest, CancelBeforeStartClosesWithoutAQuestion)
{
    EXPECT_FALSE(Execute({&FFirst}, [](TUpgradeDBFileForm& AForm) { AForm.btnCancelClick(); }));
    EXPECT_EQ(FFirst.Starts, 0);
    EXPECT_TRUE(Questions.isEmpty());
    // The close box likewise.
    EXPECT_FALSE(Execute({&FFirst}, [](TUpgradeDBFileForm& AForm) { AForm.close(); }));
    EXPECT_EQ(FFirst.Starts, 0);
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(UpgradeDBFileFormTest, CancelDuringTheRunAsksAndReachesTheUpgraderThroughItsFlag)
{
    // The user says No first: the copy goes on.
    TUpgradeDBFileForm* shown = nullptr;
    // Runs only after shown has been set below, just before Start is pressed.
    FFirst.DuringRun = [&] {
        AnswerYes = false;
        shown->btnCancelClick();
        EXPECT_FALSE(FFirst.Cancelled);
        // The close box asks too and does not close by itself.
        AnswerYes = true;
        QCloseEvent close;
        // sendEvent delivers at once, so the event can be asked straight away whether the close
        // was accepted.
        QCoreApplication::sendEvent(shown, &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_TRUE(FFirst.Cancelled);
    };
    const bool ok = Execute({&FFirst, &FSecond}, [&](TUpgradeDBFileForm& AForm) {
        shown = &AForm;
        AForm.btnStartClick();
    });
    EXPECT_FALSE(ok);
    // One question from the Cancel button and one from the close box.
    EXPECT_EQ(Questions.size(), 2);
    // Cancelling the first upgrader ends the whole series.
    EXPECT_EQ(FSecond.Starts, 0);
    // A cancel is the user's wish, so it must not reach the handler as an error.
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(UpgradeDBFileFormTest, AnUpgradersErrorIsShownAndTheDialogClosesWithCancel)
{
    FFirst.Error = QStringLiteral("disk full");
    EXPECT_FALSE(Execute(
        {&FFirst, &FSecond}, [](TUpgradeDBFileForm& AForm) { AForm.btnStartClick(); }, true));
    // The error arrives exactly once, and the second upgrader is not started after it.
    EXPECT_EQ(Errors, QStringList{QStringLiteral("disk full")});
    EXPECT_EQ(FSecond.Starts, 0);
}
