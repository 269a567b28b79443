// The application timer with an injected clock: the notice of a new day, held
// back while a dialog window is current or a listener refuses it, and driven
// by the data file's open and close.

#include "XoDBFileTestSupport.h"
#include "XoTimer.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <gtest/gtest.h>

namespace {

// Writes "name?" when asked and "name" when told into a list shared with the other listeners, so
// one comparison checks who was called, what was called and in which order.
class TListener : public IXoTimerListener {
public:
    TListener(QStringList& ALog, const QString& AName) : FLog(ALog), FName(AName) {}
    void DateChanged() override
    {
        FLog << FName;
        // An empty std::function throws when called, so the hook is optional. The name is logged
        // first and stands in the log whatever the hook does to the registrations.
        if (OnDateChanged)
            OnDateChanged();
    }
    bool CanProcessDateChangedEventNow() override
    {
        FLog << FName + QStringLiteral("?");
        return CanProcess;
    }
    bool CanProcess = true;
    std::function<void()> OnDateChanged;

private:
    QStringList& FLog;
    QString FName;
};

class XoTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSoleRegistry::FreeAll();
        // The setter hands back the query it replaces. It is kept here so that TearDown can put it
        // back for tests outside this fixture.
        FPreviousQuery = TXoTimer::SetDialogWindowQuery({});
        // The clock reads FNow at each call, so a test moves time just by assigning to it. It
        // holds this, which is why TearDown removes it before the fixture goes.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        SetClock({});
        TXoTimer::SetDialogWindowQuery(std::move(FPreviousQuery));
        TSoleRegistry::FreeAll();
    }

    // Two seconds before midnight in a leap year, so the next day is 29 February and not 1 March.
    TDateTime FNow = EncodeDateTime(2024, 2, 28, 23, 59, 58, 0);
    TXoTimer::TDialogWindowQuery FPreviousQuery;
    QStringList FLog;
};

TEST_F(XoTimerTest, OneNoticeFollowsMidnight)
{
    TListener listener(FLog, QStringLiteral("main"));
    TXoTimer::RegisterListener(&listener);
    TXoTimer* timer = TXoTimer::Sole();
    EXPECT_FALSE(timer->Enabled());
    timer->SetFileOpenedTime(FNow);
    EXPECT_TRUE(timer->Enabled());

    // The last millisecond of the same day: the listener is not even asked.
    FNow = EncodeDateTime(2024, 2, 28, 23, 59, 59, 999);
    timer->DoTimer();
    EXPECT_TRUE(FLog.isEmpty());

    FNow = EncodeDateTime(2024, 2, 29, 0, 0, 3, 0);
    timer->DoTimer();
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("main?"), QStringLiteral("main")}));
    // The notice moves the opened time to now. The later tick is compared with the 29th and stays
    // silent, so midnight is told once.
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
    // A TDateTime counts days, so 5.0 / 86400 is five seconds.
    FNow += 5.0 / 86400;
    timer->DoTimer();
    EXPECT_EQ(FLog.size(), 2);
    TXoTimer::UnregisterListener(&listener);
}

TEST_F(XoTimerTest, TheNoticeWaitsForADialogWindowAndForEveryListener)
{
    TListener first(FLog, QStringLiteral("first")), second(FLog, QStringLiteral("second")),
        third(FLog, QStringLiteral("third"));
    for (TListener* listener : {&first, &second, &third})
        TXoTimer::RegisterListener(listener);
    TXoTimer* timer = TXoTimer::Sole();
    timer->SetFileOpenedTime(FNow);
    FNow += 1;

    bool dialog = true;
    TXoTimer::SetDialogWindowQuery([&] { return dialog; });
    timer->DoTimer();
    EXPECT_TRUE(FLog.isEmpty());

    // The first refusal stops the asking.
    dialog = false;
    second.CanProcess = false;
    timer->DoTimer();
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("first?"), QStringLiteral("second?")}));
    // A refused notice leaves the opened time on the old day, and that is what lets the next tick
    // try again.
    EXPECT_NE(timer->FileOpenedTime(), FNow);

    FLog.clear();
    second.CanProcess = true;
    timer->DoTimer();
    // Two passes: the listeners are all asked before the first is told, so a late refusal cannot
    // leave some of them told and others not.
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("first?"), QStringLiteral("second?"), QStringLiteral("third?"),
                                 QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
    for (TListener* listener : {&first, &second, &third})
        TXoTimer::UnregisterListener(listener);
}

TEST_F(XoTimerTest, ListenersAreKeptOnceAndMayLeaveWhileTheyAreTold)
{
    // Unregistering before the timer exists does not make it.
    TListener first(FLog, QStringLiteral("first")), second(FLog, QStringLiteral("second"));
    TXoTimer::UnregisterListener(&first);
    EXPECT_EQ(TXoTimer::Sole(false), nullptr);

    TXoTimer::RegisterListener(&first);
    TXoTimer::RegisterListener(&first);
    TXoTimer::RegisterListener(&second);
    TXoTimer* timer = TXoTimer::Sole(false);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->ListenerCount(), 2);

    // The second listener has already agreed when the first removes it, yet it must not be told:
    // the log ends with "first".
    first.OnDateChanged = [&] { TXoTimer::UnregisterListener(&second); };
    timer->SetFileOpenedTime(FNow);
    FNow += 1;
    timer->DoTimer();
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("first?"), QStringLiteral("second?"), QStringLiteral("first")}));
    EXPECT_EQ(timer->ListenerCount(), 1);
    TXoTimer::UnregisterListener(&first);
    EXPECT_EQ(timer->ListenerCount(), 0);
}

TEST_F(XoTimerTest, WithoutAFileTheTimerRestsAndTheOpenedTimeIsNow)
{
    TListener listener(FLog, QStringLiteral("main"));
    TXoTimer::RegisterListener(&listener);
    TXoTimer* timer = TXoTimer::Sole();
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
    timer->SetFileOpenedTime(FNow - 3);
    // A null time means no file. It stops the timer and drops the date three days back, which
    // would otherwise bring a notice on the next tick.
    timer->SetFileOpenedTime(NullDateTime);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
    timer->DoTimer();
    EXPECT_TRUE(FLog.isEmpty());
    TXoTimer::UnregisterListener(&listener);
}

// The data file tells the registered timer when a file opens and closes.
class XoTimerDataFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TXoTimer::Register();
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        SetClock({});
        TXoDBFileTest::TearDown();
    }
    TDateTime FNow = EncodeDateTime(2024, 12, 31, 23, 0, 0, 0);
};

TEST_F(XoTimerDataFileTest, OpeningAFileRunsTheTimerAndClosingStopsIt)
{
    const QString path = MakeFile(QStringLiteral("Timer.cvqw"));
    // One hour passes between making the file and opening it, so the check below can tell the time
    // of opening from the time of making.
    FNow += 1.0 / 24;
    DBFile().Open(path, QString());
    TXoTimer* timer = TXoTimer::Sole(false);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
    DBFile().Close({}, true, false);
    EXPECT_FALSE(timer->Enabled());
    // With the file closed the opened time follows the clock again instead of keeping the moment
    // of the opening.
    FNow += 2;
    EXPECT_EQ(timer->FileOpenedTime(), FNow);
}

} // namespace
