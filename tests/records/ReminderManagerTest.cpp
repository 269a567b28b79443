// The reminder manager on a real data file with the clock set by the test and
// a listener that keeps what it shows the way the reminder window does: which
// reminders are announced when, the ten-day window, the cap of a batch, the
// domain notifications of this program's saves, refreshes and the data file's
// opening and closing. The timer's handler is called directly.

#include "EventTaskTestSupport.h"
#include "RecordsTestSupport.h"
#include "ReminderManager.h"
#include "qvErrorReport.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr int32_t TaskTypeID = 3;
constexpr int32_t MyUserID = 1;
constexpr double Second = 1.0 / 86400;

// Shows reminders as the reminder window does: an update of a reminder it
// does not show is ignored, and at the end of a batch whatever the batch did
// not add or update is dropped.
class TWindowListener : public IReminderManagerListener {
public:
    void BeginProcessReminding() override
    {
        Log << QStringLiteral("Begin");
        ++Depth;
        ++Batches;
        FTouched.clear();
        if (OnBegin)
            OnBegin();
    }
    void EndProcessReminding() override
    {
        Log << QStringLiteral("End");
        if (--Depth > 0)
            return;
        for (auto it = Shown.begin(); it != Shown.end();)
            it = FTouched.count(it->first) ? std::next(it) : Shown.erase(it);
    }
    void AddReminding(TReminder* AReminder) override
    {
        Log << QStringLiteral("Add ") + AReminder->Content();
        Shown[AReminder->Key()] = AReminder->Content();
        FTouched.insert(AReminder->Key());
        if (OnAdd)
            OnAdd();
    }
    void RemoveReminding(TReminder* AReminder) override
    {
        Log << QStringLiteral("Remove ") + AReminder->Content();
        Shown.erase(AReminder->Key());
    }
    void UpdateReminding(TReminder* AReminder) override
    {
        Log << QStringLiteral("Update ") + AReminder->Content();
        auto it = Shown.find(AReminder->Key());
        if (it == Shown.end())
            return;
        it->second = AReminder->Content();
        FTouched.insert(AReminder->Key());
    }
    void ClearReminding() override
    {
        Log << QStringLiteral("Clear");
        Shown.clear();
    }

    // The subjects shown, sorted.
    QStringList ShownSubjects() const
    {
        QStringList subjects;
        for (const auto& [key, subject] : Shown)
            subjects << subject;
        subjects.sort();
        return subjects;
    }

    std::map<int32_t, QString> Shown;
    QStringList Log;
    int Depth = 0;
    int Batches = 0;
    std::function<void()> OnBegin;
    std::function<void()> OnAdd;

private:
    std::set<int32_t> FTouched;
};

class ReminderManagerTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        TEventTaskFileTest::SetUp();
        SetClock([this] { return FNow; });
        TReminderManager::Register();
        TReminderManager::RegisterListener(&FListener);
        FPath = DBFile().FilePathName();
    }
    void TearDown() override
    {
        TReminderManager::Unregister();
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }

    static TReminderManager& Manager() { return *TReminderManager::Sole(false); }

    // A row of the logged-in user written to the file without telling this
    // program, as another program's save does.
    int32_t AddRow(const QString& ASubject, TDateTime ARemindTime)
    {
        TReminderMapper mapper;
        TqvTransactionScope trans(*DBFile().Conn());
        mapper.Insert(TaskTypeID, ++FInfoID, true, MyUserID, ASubject, QString(), false, NullDateTime, ARemindTime, ARemindTime,
                      QString(), QString(), {});
        trans.Commit();
        return mapper.LastInsertedID();
    }
    void DeleteRowElsewhere(int32_t AReminderID)
    {
        DBFile().Conn()->ExecuteNonQueryInTrans(
            QStringLiteral("DELETE FROM T_Reminder WHERE C_ID = %1").arg(AReminderID));
    }
    // Opens the file again, so the manager reads the rows written so far.
    void Reopen()
    {
        DBFile().Close({}, false, false);
        DBFile().Open(FPath, QString());
        FListener.Log.clear();
    }

    TDateTime FNow = D(2030, 5, 1) + 12.0 / 24;
    TWindowListener FListener;
    QString FPath;
    int32_t FInfoID = 100;
};

TEST_F(ReminderManagerTest, AReminderIsShownAtTheFirstCheckTenSecondsAfterItsTime)
{
    AddRow(QStringLiteral("a minute late"), FNow - 60 * Second);
    AddRow(QStringLiteral("ten seconds late"), FNow - 10 * Second);
    AddRow(QStringLiteral("five seconds late"), FNow - 5 * Second);
    AddRow(QStringLiteral("in an hour"), FNow + 3600 * Second);
    Reopen();
    EXPECT_TRUE(Manager().Timer()->isActive());
    EXPECT_EQ(Manager().Timer()->interval(), 10000);
    EXPECT_TRUE(FListener.Shown.empty()) << "nothing before the manager is active";

    Manager().SetActive(true);
    EXPECT_EQ(FListener.ShownSubjects(),
              QStringList({QStringLiteral("a minute late"), QStringLiteral("ten seconds late")}));
    EXPECT_EQ(FListener.Log.first(), QStringLiteral("Begin"));
    EXPECT_EQ(FListener.Log.last(), QStringLiteral("End"));

    FNow += 5 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(),
              QStringList({QStringLiteral("a minute late"), QStringLiteral("five seconds late"),
                           QStringLiteral("ten seconds late")}));
    EXPECT_TRUE(FListener.Log.contains(QStringLiteral("Update a minute late")));

    // Inactive: ticks check nothing.
    Manager().SetActive(false);
    const int batches = FListener.Batches;
    FNow += 3600 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.Batches, batches);
}

TEST_F(ReminderManagerTest, AReminderBeyondTheWindowArrivesWithTheReloadAfterTheWindowRanOut)
{
    const int32_t later = AddRow(QStringLiteral("in eleven days"), FNow + 11);
    Reopen();
    Manager().SetActive(true);
    EXPECT_FALSE(Manager().ReminderDataSet()->FindKey(later));
    EXPECT_DOUBLE_EQ(Manager().RemindMaxDateTime(), FNow + 10);

    // Ticks inside the window only check the cache.
    FNow += 9.5;
    Manager().TimerTimer();
    EXPECT_FALSE(Manager().ReminderDataSet()->FindKey(later));

    FNow += 0.5 + Second;
    Manager().TimerTimer();
    EXPECT_TRUE(Manager().ReminderDataSet()->FindKey(later)) << "the window ran out and was read again";
    EXPECT_TRUE(FListener.Log.contains(QStringLiteral("Clear")));
    EXPECT_TRUE(FListener.Shown.empty());

    FNow += 1 + 10 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("in eleven days")}));
}

TEST_F(ReminderManagerTest, ABatchShowsTheHundredEarliestAndMoreOnceSomeAreDismissed)
{
    // Written in reverse order, so the cache's sort decides which come first.
    std::map<int, int32_t> keys;
    for (int i = 150; i >= 1; --i)
        keys[i] = AddRow(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), FNow - 3600 * Second + i * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.Shown.size(), 100u);
    EXPECT_EQ(FListener.ShownSubjects().first(), QStringLiteral("r001"));
    EXPECT_EQ(FListener.ShownSubjects().last(), QStringLiteral("r100"));

    for (int i = 1; i <= 30; ++i)
        TReminder::Dismiss(keys[i]);
    EXPECT_EQ(FListener.Shown.size(), 70u) << "each dismissal is told at once";
    EXPECT_EQ(Manager().ReminderDataSet()->RemindingCount(), 70);

    FNow += 10 * Second;
    Manager().TimerTimer();
    ASSERT_EQ(FListener.Shown.size(), 100u);
    EXPECT_EQ(FListener.ShownSubjects().first(), QStringLiteral("r031"));
    EXPECT_EQ(FListener.ShownSubjects().last(), QStringLiteral("r130"));
}

TEST_F(ReminderManagerTest, AReminderTheCapLeftOutOfABatchIsShownAgainOnceThereIsRoom)
{
    std::map<int, int32_t> keys;
    for (int i = 1; i <= 100; ++i)
        keys[i] = AddRow(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), FNow - 3600 * Second + i * Second);
    Reopen();
    Manager().SetActive(true);

    // This program saves one more due reminder: shown at once, beyond the cap.
    TDomainObjectPtr<TReminder> extra = TReminder::Create(NullID, false);
    extra->SetUserID(MyUserID);
    extra->SetInfoTypeID(TaskTypeID);
    extra->SetInfoID(999);
    extra->SetContent(QStringLiteral("extra"));
    extra->SetWholeDayFlag(false);
    extra->SetDueTime(FNow - 60 * Second);
    extra->SetRemindTime(FNow - 60 * Second);
    extra->Save();
    EXPECT_EQ(FListener.Shown.size(), 101u);

    // The next batch stops at a hundred, so the window drops the last one...
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.Shown.size(), 100u);
    EXPECT_FALSE(FListener.Shown.count(extra->Key()));

    // ...and once one is dismissed it is announced again, not updated unseen.
    TReminder::Dismiss(keys[1]);
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_TRUE(FListener.Shown.count(extra->Key()));
    EXPECT_EQ(FListener.Log.last(2).first(), QStringLiteral("Add extra"));
}

TEST_F(ReminderManagerTest, SavesOfThisProgramAreToldAtOnceWithoutAQuery)
{
    const int32_t shown = AddRow(QStringLiteral("call"), FNow - 60 * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("call")}));
    FListener.Log.clear();

    // Snoozing moves the remind time ahead: taken away at once.
    TDomainObjectPtr<TReminder> reminder = TReminder::Create(shown, false);
    reminder->SetRemindTime(FNow + 300 * Second);
    reminder->Save();
    EXPECT_TRUE(FListener.Shown.empty());
    EXPECT_EQ(FListener.Log, QStringList({QStringLiteral("Remove call")})) << "outside a batch";
    EXPECT_TRUE(Manager().ReminderDataSet()->FindKey(shown)) << "still in the window";

    // Its time comes again: the next tick shows it with the new values.
    FNow += 310 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("call")}));

    // A change of the texts of a shown reminder updates it.
    reminder->SetContent(QStringLiteral("call back"));
    reminder->Save();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("call back")}));

    // A new reminder beyond the window stays out of the cache; one inside does not.
    TDomainObjectPtr<TReminder> far = TReminder::Create(NullID, false);
    far->SetUserID(MyUserID);
    far->SetInfoTypeID(TaskTypeID);
    far->SetInfoID(998);
    far->SetContent(QStringLiteral("far"));
    far->SetWholeDayFlag(false);
    far->SetDueTime(FNow + 20);
    far->SetRemindTime(FNow + 20);
    far->Save();
    EXPECT_FALSE(Manager().ReminderDataSet()->FindKey(far->Key()));
    far->SetRemindTime(FNow + 1);
    far->Save();
    EXPECT_TRUE(Manager().ReminderDataSet()->FindKey(far->Key())) << "moved into the window";
    far->SetRemindTime(FNow + 20);
    far->Save();
    EXPECT_FALSE(Manager().ReminderDataSet()->FindKey(far->Key())) << "moved out again";

    // Deleting the shown one takes it away.
    reminder->Delete();
    EXPECT_TRUE(FListener.Shown.empty());
    EXPECT_FALSE(Manager().ReminderDataSet()->FindKey(shown));
}

TEST_F(ReminderManagerTest, RefreshReadsChangesOfOtherProgramsAndDropsVanishedRowsAtTheBatchEnd)
{
    const int32_t gone = AddRow(QStringLiteral("gone"), FNow - 60 * Second);
    AddRow(QStringLiteral("kept"), FNow - 50 * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("gone"), QStringLiteral("kept")}));

    DeleteRowElsewhere(gone);
    AddRow(QStringLiteral("new"), FNow - 40 * Second);
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("gone"), QStringLiteral("kept")}))
        << "ticks read no rows";

    FListener.Log.clear();
    Manager().Refresh();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("kept"), QStringLiteral("new")}));
    EXPECT_FALSE(FListener.Log.contains(QStringLiteral("Remove gone"))) << "dropped by the batch's end";
    EXPECT_FALSE(Manager().ReminderDataSet()->IsReminding(gone));
}

TEST_F(ReminderManagerTest, ClosingClearsTheListenersAndAnOpenedFileWaitsForActivation)
{
    AddRow(QStringLiteral("due"), FNow - 60 * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.Shown.size(), 1u);

    DBFile().Close({}, false, false);
    EXPECT_TRUE(FListener.Shown.empty());
    EXPECT_EQ(FListener.Log.last(), QStringLiteral("Clear"));
    EXPECT_EQ(Manager().ReminderDataSet(), nullptr);
    EXPECT_FALSE(Manager().Timer()->isActive());
    EXPECT_TRUE(Manager().EventName().isEmpty());

    // A tick without a file marks the window run out.
    Manager().TimerTimer();
    EXPECT_LT(Manager().RemindMaxDateTime(), FNow);

    DBFile().Open(FPath, QString());
    EXPECT_FALSE(Manager().Active());
    EXPECT_EQ(Manager().EventName(), QStringLiteral("Reminder-SYSDBA"));
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_TRUE(FListener.Shown.empty()) << "the main window has not activated the manager";
    Manager().SetActive(true);
    EXPECT_EQ(FListener.Shown.size(), 1u);
}

TEST_F(ReminderManagerTest, ACheckStartedByAListenerDuringABatchDoesNothing)
{
    AddRow(QStringLiteral("one"), FNow - 60 * Second);
    AddRow(QStringLiteral("two"), FNow - 50 * Second);
    Reopen();
    FListener.OnAdd = [] { Manager().TimerTimer(); };
    Manager().SetActive(true);
    EXPECT_EQ(FListener.Batches, 1);
    EXPECT_EQ(FListener.Log, QStringList({QStringLiteral("Begin"), QStringLiteral("Add one"), QStringLiteral("Add two"),
                                          QStringLiteral("End")}));
}

// The database event (another program wrote a row) can arrive while a batch
// is told, when a listener lets the event loop run: the refresh it asks for
// waits for the batch's end and then runs, instead of being dropped.
TEST_F(ReminderManagerTest, ARefreshAskedForDuringABatchRunsWhenTheBatchIsOver)
{
    AddRow(QStringLiteral("one"), FNow - 60 * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("one")}));

    // Another program writes two rows; the event arrives during the next batch.
    const int32_t second = AddRow(QStringLiteral("two"), FNow - 50 * Second);
    AddRow(QStringLiteral("three"), FNow - 40 * Second);
    int asked = 0;
    FListener.OnBegin = [&] {
        if (asked++ == 0)
            Manager().Refresh();
    };
    FListener.Log.clear();
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(),
              QStringList({QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("two")}));
    EXPECT_EQ(FListener.Log,
              QStringList({QStringLiteral("Begin"), QStringLiteral("Update one"), QStringLiteral("End"),
                           QStringLiteral("Begin"), QStringLiteral("Update one"), QStringLiteral("Add two"),
                           QStringLiteral("Add three"), QStringLiteral("End")}))
        << "the refresh's own batch follows the one it waited for";
    EXPECT_FALSE(Manager().ReminderDataSet()->RefreshPending());

    // A listener that asks in every batch cannot hold the program: the
    // refresh left waits for the next check.
    DeleteRowElsewhere(second);
    FListener.OnBegin = [] { Manager().Refresh(); };
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_TRUE(Manager().ReminderDataSet()->RefreshPending());
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("one"), QStringLiteral("three")}));
    FListener.OnBegin = nullptr;
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_FALSE(Manager().ReminderDataSet()->RefreshPending());
}

// A tick that a listener causes during a batch after the window ran out would
// replace the cache that is walking its rows: the reload is left to the next
// tick.
TEST_F(ReminderManagerTest, AReloadAskedForDuringABatchWaitsForTheNextTick)
{
    AddRow(QStringLiteral("one"), FNow - 60 * Second);
    AddRow(QStringLiteral("two"), FNow - 50 * Second);
    Reopen();
    TReminderDataSet* cache = Manager().ReminderDataSet();
    int ticks = 0;
    FListener.OnAdd = [&] {
        if (ticks++ > 0)
            return;
        FNow += 11; // days: the window has run out
        Manager().TimerTimer();
    };
    Manager().SetActive(true);
    EXPECT_EQ(Manager().ReminderDataSet(), cache) << "the walking cache stays";
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    FListener.OnAdd = nullptr;
    Manager().TimerTimer();
    EXPECT_NE(Manager().ReminderDataSet(), cache) << "reloaded at the next tick";
    EXPECT_GE(Manager().RemindMaxDateTime(), FNow);
}

TEST_F(ReminderManagerTest, AFailingTickIsReportedAndTriedAgainAtTheNextTick)
{
    QStringList reported;
    struct TShowerRestorer {
        THandledErrorShower Before;
        ~TShowerRestorer() { SetHandledErrorShower(Before); }
    } restorer{SetHandledErrorShower([&](const QString& AWhere, const QString&) { reported << AWhere; })};
    AddRow(QStringLiteral("due"), FNow - 60 * Second);
    Reopen();
    Manager().SetActive(true);
    ASSERT_EQ(FListener.Shown.size(), 1u);

    // The rows cannot be read when the window runs out (its end lies beyond
    // the dates the database can hold): reported, nothing lost.
    const TDateTime now = FNow;
    FNow = D(9999, 12, 28);
    EXPECT_NO_THROW(Manager().TimerTimer());
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(FListener.Shown.size(), 1u) << "the old cache and what it shows stay";
    EXPECT_NE(Manager().ReminderDataSet(), nullptr);

    // A listener that raises during a batch: the batch still ends, the error is reported.
    FNow = now + 10 * Second;
    AddRow(QStringLiteral("later"), FNow - 30 * Second);
    FListener.OnAdd = [] { throw Exception(QStringLiteral("listener failed")); };
    EXPECT_NO_THROW(Manager().TimerTimer());
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(FListener.Depth, 0) << "every batch ended";

    // The next tick announces what the failed batch did not reach.
    FListener.OnAdd = nullptr;
    FNow += 10 * Second;
    Manager().TimerTimer();
    EXPECT_EQ(FListener.ShownSubjects(), QStringList({QStringLiteral("due"), QStringLiteral("later")}));
}

} // namespace
