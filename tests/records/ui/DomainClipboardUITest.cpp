// The busy window of long pastes from the record clipboard.

#include "DomainClipboardUI.h"
#include "RecordsUIRegistration.h"
#include "qvBusyFrm.h"
#include "qvDialogAnswers.h"

#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Lets the busy box run through its modal loop at once, and counts the boxes.
struct TBusyBoxes : TqvFunctionDialogAnswerer {
    TBusyBoxes()
    {
        OnModalForm = [this](QDialog& AForm, TModalResult&) {
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm)) {
                busy->tmr()->setInterval(0);
                ++Shown;
            }
            return false;
        };
    }
    int Shown = 0;
};

TEST(DomainClipboardUI, AskedToShowTheWorkRunsInTheBusyBoxWithItsProgress)
{
    TBusyBoxes boxes;
    TqvScopedDialogAnswerer scope(&boxes);
    QList<int> positions;
    bool inBox = false;
    int maximum = -1;
    TDomainClipboardUI::RunBusy(true, [&](const TDomainClipboard::TProgressProc& AProgress) {
        inBox = TqvBusyForm::Current() != nullptr;
        maximum = TqvBusyForm::Current()->pb()->maximum();
        for (int i = 1; i <= 10; ++i) {
            AProgress(i, 10);
            positions << TqvBusyForm::Current()->pb()->value();
        }
    });
    EXPECT_TRUE(inBox);
    EXPECT_EQ(boxes.Shown, 1);
    ASSERT_EQ(positions.size(), 10);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_LT(positions.first(), positions.last());
    EXPECT_EQ(positions.last(), maximum);

    bool ran = false;
    TDomainClipboardUI::RunBusy(false, [&](const TDomainClipboard::TProgressProc& AProgress) {
        ran = true;
        EXPECT_EQ(TqvBusyForm::Current(), nullptr);
        AProgress(1, 9);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes.Shown, 1);
    EXPECT_EQ(TqvBusyForm::Current(), nullptr);
}

TEST(DomainClipboardUI, TheRegistrationInstallsTheBusyBoxIntoTheClipboard)
{
    TDomainClipboard::SetBusyRunner(nullptr);
    RegisterRecordUIUnits();
    TBusyBoxes boxes;
    TqvScopedDialogAnswerer scope(&boxes);
    const TDomainClipboard::TBusyRunner runner = TDomainClipboard::SetBusyRunner(nullptr);
    ASSERT_TRUE(runner);
    runner(true, [](const TDomainClipboard::TProgressProc&) {});
    EXPECT_EQ(boxes.Shown, 1);
}

} // namespace
