// The application timer holds the notice of a new day back while a modal
// window of the program is showing.

#include "UserRights.h"
#include "XoDBFileServices.h"
#include "XoDBFileUpgradeUI.h"
#include "XoDataFilesUIRegistration.h"
#include "XoTimer.h"
#include "qvApplicationEvents.h"
#include "qvSole.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Counts the notices and always agrees to take one, so a notice that fails to come was held back
// by the timer and not by the listener.
class TCountingListener : public IXoTimerListener {
public:
    void DateChanged() override { ++Notices; }
    bool CanProcessDateChangedEventNow() override { return true; }
    int Notices = 0;
};

class XoTimerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops shared objects left by earlier tests, so the timer and the monitor used here carry
        // no old state.
        TSoleRegistry::FreeAll();
        // The three hooks are emptied and kept before the registration below, which installs its
        // own.
        FPreviousQuery = TXoTimer::SetDialogWindowQuery({});
        FPreviousShower = TUserRights::SetInfoShower({});
        FPreviousAsker = TXoDBFileUpgradeUI::SetPasswordAsker({});
        RegisterXoDataFileUIUnits();
        // The clock reads FNow at the time of the call, so a test moves time by changing that
        // member. It captures this fixture, so TearDown resets it first.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        SetClock({});
        TXoTimer::SetDialogWindowQuery(std::move(FPreviousQuery));
        TUserRights::SetInfoShower(std::move(FPreviousShower));
        // The registrations installed the upgrade windows too.
        TXoDBFileServices::SetUpgradeUI(nullptr);
        TXoDBFileUpgradeUI::SetPasswordAsker(std::move(FPreviousAsker));
        TSoleRegistry::FreeAll();
    }

    TDateTime FNow = EncodeDateTime(2025, 3, 9, 22, 0, 0, 0);
    TXoTimer::TDialogWindowQuery FPreviousQuery;
    TUserRightsInfoShower FPreviousShower;
    TXoDBFileUpgradeUI::TPasswordAsker FPreviousAsker;
};

TEST_F(XoTimerDialogTest, ANoticeWaitsWhileAModalWindowShows)
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    TCountingListener listener;
    TXoTimer::RegisterListener(&listener);
    TXoTimer* timer = TXoTimer::Sole();
    timer->SetFileOpenedTime(FNow);
    // A TDateTime counts days, so this goes from 22:00 on 9 March to 22:00 on 10 March, one date
    // further than the file was opened.
    FNow += 1;
    {
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // Lets the window events be delivered, so the monitor can know of the dialog before it is
        // asked.
        QApplication::processEvents();
        ASSERT_TRUE(monitor->HasCurrDialogWindow());
        timer->DoTimer();
        EXPECT_EQ(listener.Notices, 0);
        dialog.hide();
        QApplication::processEvents();
    }
    ASSERT_FALSE(monitor->HasCurrDialogWindow());
    // The clock has not moved since the held back call, so this shows that the notice was
    // postponed and not lost.
    timer->DoTimer();
    EXPECT_EQ(listener.Notices, 1);
    // The listener is a local variable, so it has to be taken off the timer's list before it is
    // destroyed.
    TXoTimer::UnregisterListener(&listener);
}

} // namespace
