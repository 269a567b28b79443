// The password of an older file asked for its upgrade: the data files' UI
// registration sets the login dialog as the asker, and the dialog checks the
// password with the old file's own class.

#include "LoginFrm.h"
#include "PasswordDialogTestSupport.h"
#include "XoDBFileUpgradeUI.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Holds the process-wide asker aside for the length of a test. The asker that was set before is
// kept in FPreviousAsker and handed back in TearDown, so other tests meet the state they expect.
class UpgradePasswordTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // Has to run before Register, which sets its own asker; the other way round, that one
        // would be saved as the previous asker.
        FPreviousAsker = TXoDBFileUpgradeUI::SetPasswordAsker({});
        TXoDBFileUpgradeUI::Register();
    }
    void TearDown() override
    {
        TXoDBFileServices::SetUpgradeUI(nullptr);
        TXoDBFileUpgradeUI::SetPasswordAsker(std::move(FPreviousAsker));
        TXoDBFileTest::TearDown();
    }

    TXoDBFileUpgradeUI::TPasswordAsker FPreviousAsker;
};

TEST_F(UpgradePasswordTest, TheLoginDialogAsksAndChecksWithTheOldFilesClass)
{
    const QString old = MakeFormat3File(QStringLiteral("Locked.cvqx"), QStringLiteral("s3cret"));
    std::unique_ptr<TXoDBFileBase> format3 = TXoFirebirdDBFile::ClassType()->Create();
    IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI();
    ASSERT_NE(ui, nullptr);
    {
        TDialogScript script;
        QString prompt;
        script.BeforeAttempts = [&](QDialog& AForm) {
            prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
            // isVisibleTo asks for the check box's own state relative to the form, so the answer
            // does not depend on the form being on screen.
            EXPECT_FALSE(AForm.findChild<QCheckBox*>(QStringLiteral("cbRememberPassword"))->isVisibleTo(&AForm));
        };
        // Two inputs make two attempts: the wrong password gives the message and leaves the dialog
        // open, the right one closes it.
        script.Inputs = {{{QStringLiteral("edtPassword"), QStringLiteral("wrong")}},
                         {{QStringLiteral("edtPassword"), QStringLiteral("s3cret")}}};
        QString password;
        EXPECT_TRUE(ui->AskPassword(old, format3.get(), password));
        EXPECT_EQ(password, QStringLiteral("s3cret"));
        EXPECT_TRUE(prompt.contains(QStringLiteral("Locked.cvqx")));
        ASSERT_EQ(script.Attempts().size(), 2u);
        EXPECT_EQ(script.Attempts()[0].Messages,
                  QStringList{QStringLiteral("The password is invalid. Please re-enter it.")});
        EXPECT_TRUE(script.Attempts()[0].Errors.isEmpty());
        EXPECT_TRUE(script.Attempts()[1].Closed);
    }
    {
        TDialogScript cancelled;
        cancelled.Inputs = {{{QStringLiteral("edtPassword"), QStringLiteral("wrong")}}};
        // Starts non-empty so that the check below proves a refused dialog clears the caller's
        // string.
        QString password = QStringLiteral("stale");
        EXPECT_FALSE(ui->AskPassword(old, format3.get(), password));
        EXPECT_TRUE(password.isEmpty());
    }
}

} // namespace
