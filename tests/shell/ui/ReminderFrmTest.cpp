// The reminder window on the fixture data file under a fixed clock, with a
// recording sound player in place of Qt Multimedia: the "Due in" texts, the
// list's order, the reminder manager's batches (sounds in turn, the earliest
// selected, stale rows dropped, nesting), the detail labels, the actions'
// states and the commands on the stored rows and records; on a shared file,
// Mark Complete leaves the tasks the user may not edit.

#include "Event.h"
#include "EventItem.h"
#include "FixtureDataFile.h"
#include "MultiUserTestSupport.h"
#include "Options.h"
#include "QueryDeleteEventKind.h"
#include "RecordingEditInfoOpener.h"
#include "RecordsRegistration.h"
#include "Reminder.h"
#include "ReminderFrm.h"
#include "ReminderManager.h"
#include "ReminderSoundPlayer.h"
#include "Task.h"
#include "UserInput.h"
#include "UserRights.h"
#include "XoDBFileTestSupport.h"
#include "XoOpPrompts.h"
#include "qvDateUtils.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Runs the reminder window from the stored row to the screen and back. AddRow writes reminder
// rows, Check lets the manager read them and hand the due ones to the form as a batch, and the
// tests then compare the list, the labels and what the player and message box noted. Other tests
// call the form's batch methods themselves, to look at a single step. Commands are triggered
// through the form's actions and judged by what the data file holds afterwards. One helper class
// serves two fixtures, a file of a single user and a shared one, and both must open their file
// before rows are added.
constexpr int32_t EventKind = 2;
constexpr int32_t TaskKind = 3;
// A TDateTime counts in days, so an hour is the 24th part of 1 and a minute the 1440th. Such sums
// are not exact, which is why remind times are compared with a tolerance.
constexpr double Hour = 1.0 / 24;
constexpr double Minute = 1.0 / 1440;

// At(2030, 5, 1, 14, 30) is the date plus 14/24 plus 30/1440, about 0.604 of a day past midnight.
TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour * Hour + AMinute * Minute;
}

// Noon leaves room for times some hours earlier or later on the same day.
const TDateTime TheNow = At(2030, 5, 1, 12);

// A sound ends here only when a test calls End, so the queue can be looked at while the first
// sound is still playing.
class TRecordingPlayer : public IReminderSoundPlayer {
public:
    void Play(const QString& AFileName) override
    {
        Played << AFileName;
        Playing = true;
    }
    // Unlike End, this does not report an end, so stopping by itself does not set off the next
    // sound.
    void Stop() override
    {
        ++Stops;
        Playing = false;
    }
    // The sound playing now ends by itself.
    void End()
    {
        // Cleared before the end is reported, because the listener may start the next sound at
        // once and Play sets the flag again.
        Playing = false;
        Finished();
    }
    QStringList Played;
    int Stops = 0;
    bool Playing = false;
};

// Keeps questions and notices in one list, so an empty Asked means that neither was shown. The
// bool handed in by reference is left as it came.
class TRecordingMsgBox : public IMsgBoxWithDontShowAgainOption {
public:
    bool ShowYesNo(const QString&, const QString& AMessage, bool&) override
    {
        Asked << AMessage;
        return Yes;
    }
    void ShowInfo(const QString&, const QString& AMessage, bool&) override { Asked << AMessage; }
    QStringList Asked;
    bool Yes = true;
};

// What the reminder window needs of a test: the form with its recording
// player, rows of the logged-in user, and the manager's check.
class TReminderFormFixture {
protected:
    void MakeForm()
    {
        auto player = std::make_unique<TRecordingPlayer>();
        // Taken before the player is moved into the form, which owns it from then on. FPlayer is
        // valid only as long as FForm is.
        FPlayer = player.get();
        FForm.reset(TqvBaseForm::Create<TReminderForm>(nullptr, std::move(player)));
    }
    // A row reminding of the record at ARemindTime.
    static int32_t AddRow(int32_t AKind, int32_t AInfoID, const QString& ASubject, TDateTime ADueTime,
                          TDateTime ARemindTime, const QString& ASound = QString(), bool AWholeDay = false,
                          const QString& APlace = QString())
    {
        TXoDBFileBase* file = TXoDBFileBase::Sole();
        TReminderMapper mapper;
        // Committed before the key is handed out, so the row is there for the next read. Nobody is
        // told of it: the window lists the row only after Check or AddReminding.
        TqvTransactionScope trans(*file->Conn());
        mapper.Insert(AKind, AInfoID, true, file->UserID(), ASubject, APlace, AWholeDay, NullDateTime, ADueTime,
                      ARemindTime, ASound, QString(), {});
        trans.Commit();
        return mapper.LastInsertedID();
    }
    // The manager reads the rows again and checks them.
    static void Check()
    {
        TReminderManager* manager = TReminderManager::Sole(false);
        // Rows written straight into the table are not known to the manager until it reads them,
        // so the refresh comes before it is set active.
        manager->Refresh();
        manager->SetActive(true);
    }
    static TDomainObjectPtr<TReminder> Row(int32_t AReminderID) { return TReminder::Create(AReminderID, false); }
    QStringList Subjects() const
    {
        QStringList subjects;
        for (int i = 0; i < FForm->lvDueList()->topLevelItemCount(); ++i)
            subjects << FForm->lvDueList()->topLevelItem(i)->text(0);
        return subjects;
    }
    // Walks the list from top to bottom instead of asking for the selected items, whose order Qt
    // does not promise.
    QStringList SelectedSubjects() const
    {
        QStringList subjects;
        for (int i = 0; i < FForm->lvDueList()->topLevelItemCount(); ++i)
            if (FForm->lvDueList()->topLevelItem(i)->isSelected())
                subjects << FForm->lvDueList()->topLevelItem(i)->text(0);
        return subjects;
    }
    // Replaces the selection; an empty list of keys leaves nothing selected. Each key must belong
    // to a listed reminder, since the item found is used directly.
    void Select(const QList<int32_t>& AReminderIDs)
    {
        FForm->lvDueList()->clearSelection();
        for (int32_t id : AReminderIDs)
            FForm->FindItem(id)->setSelected(true);
    }
    // The reminder due again (a snoozed one leaves the list at the next
    // check), listed and the only one selected.
    void DueAgainAndSelected(int32_t AReminderID)
    {
        {
            // Changed and saved within a block of its own, so this object is released before the
            // manager reads the row.
            TDomainObjectPtr<TReminder> due = TReminder::Create(AReminderID, true);
            due->EnsureEditMode();
            due->SetRemindTime(TheNow - Minute);
            due->Save();
        }
        Check();
        // A fatal failure leaves only this helper, not the test, so the callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(FForm->FindItem(AReminderID));
        Select({AReminderID});
    }

    std::unique_ptr<TReminderForm> FForm;
    TRecordingPlayer* FPlayer = nullptr;
    // Shared with the prompts. A test sets Yes before it triggers a command and counts the
    // questions in Asked afterwards.
    std::shared_ptr<TRecordingMsgBox> FMsgBox = std::make_shared<TRecordingMsgBox>();
};

class ReminderFrmTest : public TXoDBFileTest, public TReminderFormFixture {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The clock is fixed before the file is opened and the form made, so nothing in the test
        // starts out from the real time.
        SetClock([] { return TheNow; });
        RegisterRecordUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        TXoOpPrompts::SetMsgBox(FMsgBox);
        // Made last, when the file is open and the message box is in place.
        MakeForm();
    }
    void TearDown() override
    {
        // The form goes first, while the file whose reminders it lists is still open.
        FForm.reset();
        DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        SetClock(nullptr);
        TXoDBFileTest::TearDown();
    }
    // AIndex counts from 0 but ROWS counts from 1: an index of 1 asks for ROWS 2 TO 2, the second
    // smallest key. Both places marked %2 are filled by the one argument.
    int32_t FirstKey(const QString& ATable, int AIndex = 0)
    {
        return Scalar(QStringLiteral("SELECT C_ID FROM %1 ORDER BY C_ID ROWS %2 TO %2").arg(ATable).arg(AIndex + 1))
            .toInt();
    }
    int32_t Task(int AIndex = 0) { return FirstKey(QStringLiteral("T_Task"), AIndex); }
    int32_t Event(int AIndex = 0) { return FirstKey(QStringLiteral("T_Event"), AIndex); }
    // A daily series "Stand-up" of an hour from AStart on, reminding 15
    // minutes before each occurrence; answers its key.
    static int32_t SaveDailySeries(TDateTime AStart)
    {
        // NullID asks for a new event; it has its key only after Save.
        TDomainObjectPtr<TEvent> series = TEvent::Create(NullID, false);
        series->EnsureEditMode();
        series->SetContent(QStringLiteral("Stand-up"));
        series->SetStartTime(AStart);
        series->SetEndTime(AStart + Hour);
        series->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        series->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        series->SetRecurrenceFrequency(1);
        series->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        // The whole part of the value is the date, so floor takes the time of day off: 9:00 on 1
        // May becomes 1 May.
        series->SetRecurrenceStartDate(std::floor(AStart));
        series->SetRemindType(TRemindType::rtBeforeStartTime);
        // For a start at 9:00 the reminder is due at 8:45. Saving the series creates its reminder,
        // so the tests that use it call no AddRow.
        series->SetRemindBeforeMinutes(15);
        series->Save();
        return series->Key();
    }
};

} // namespace

// ---- Pure parts

TEST_F(ReminderFrmTest, TheDueInTextCountsStartedDaysAndWrapsOverdueTimes)
{
    // Whole-day rows are given as midnights while the clock stands at noon. Thus today + 3 is 2.5
    // days ahead and today - 1 is 1.5 days past, and with started days counted the texts say 3 and
    // 2.
    const TDateTime today = EncodeDate(2030, 5, 1);
    // In the long spans a year is 365.25 days and a month a twelfth of that, 30.4375. The 400 days
    // are 365.25 + 30.4375 + 4.3125, shown as one year, one month and 4 days. The 61 days are two
    // months and an eighth of a day, and that rest is dropped. Twenty seconds are less than a
    // minute and count as "Immediately".
    const struct {
        TDateTime Due;
        bool WholeDay;
        const char* Text;
    } rows[] = {
        {TheNow + 1 + 3 * Hour, false, "2 day(s)"},
        {TheNow + 3 * Hour + 20 * Minute, false, "3 hour(s) 20 minute(s)"},
        {TheNow + 2 * Hour, false, "2 hour(s)"},
        {TheNow + 45 * Minute, false, "45 minute(s)"},
        {TheNow, false, "Immediately"},
        {TheNow + 20.0 / 86400, false, "Immediately"},
        {TheNow - 2 * Hour, false, "Overdue 2 hour(s)"},
        {TheNow - 1 - Hour, false, "Overdue 2 day(s)"},
        {today, true, "Today"},
        {today + 1, true, "Tomorrow"},
        {today + 3, true, "3 day(s)"},
        {today - 1, true, "Overdue 2 day(s)"},
        {TheNow + 400, false, "1 year(s) 1 month(s) 4 day(s)"},
        {TheNow - 61, false, "Overdue 2 month(s)"},
        {TheNow + 365.25 + 3, false, "1 year(s) 3 day(s)"},
        {TheNow + 2 * 365.25, false, "2 year(s)"},
        {TheNow + 30.4375 + 2, false, "1 month(s) 2 day(s)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TReminderForm::GetDueTimeInfo(row.Due, TheNow, row.WholeDay), QString::fromUtf8(row.Text))
            << row.Text;
}

TEST_F(ReminderFrmTest, TheListSortsByDueTimeThenSubjectIgnoringCaseThenRecordKey)
{
    // Fills just the three fields that the order depends on.
    auto info = [](TDateTime ADue, const char* ASubject, int32_t AKey) {
        TRemindingItemInfo result;
        result.DueTime = ADue;
        result.Subject = QString::fromUtf8(ASubject);
        result.InfoID = AKey;
        return result;
    };
    // The keys run against the expected order where a subject should decide. By character code
    // "Banana" would come before "apple", as capitals have the lower codes, so that pair fails if
    // case is not ignored. "call" and "CALL" tie, and key 7 then goes after key 3.
    const struct {
        TRemindingItemInfo First;
        TRemindingItemInfo Second;
        int Order;
    } rows[] = {
        {info(TheNow, "zebra", 9), info(TheNow + Hour, "apple", 1), -1},
        {info(TheNow, "apple", 9), info(TheNow, "Banana", 1), -1},
        {info(TheNow, "Banana", 1), info(TheNow, "apple", 9), 1},
        {info(TheNow, "call", 7), info(TheNow, "CALL", 3), 1},
        {info(TheNow, "call", 3), info(TheNow, "Call", 3), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TReminderForm::lvDueListCompare(row.First, row.Second), row.Order)
            << row.First.Subject.toStdString() << " " << row.Second.Subject.toStdString();
}

TEST_F(ReminderFrmTest, ASoundNameFallsBackToTheSoundFolderTheDefaultSoundAndTheAlarm)
{
    // This file lies outside the Sound folder, so it can be found only by its full path.
    const QString elsewhere = WriteFileAt(FilePath(QStringLiteral("Mine/Bell.wav")), "RIFF");
    const QString ding = WriteProgramFile(QStringLiteral("Sound/Ding.wav"), "RIFF");
    const QString chime = WriteProgramFile(QStringLiteral("Sound/Chime.wav"), "RIFF");
    const QString alarm = WriteProgramFile(QStringLiteral("Sound/Alarm.wav"), "RIFF");
    // The places are tried in turn: the name as given, its last part in the Sound folder, the
    // default sound, then Alarm.wav. A path with backslashes is cut to Ding.wav as well, whatever
    // separator the platform uses.
    const struct {
        const char* Name;
        const char* Default;
        QString Expected;
    } rows[] = {
        {"", "", alarm},
        {"Ding.wav", "", ding},
        {"/gone/Ding.wav", "", ding},
        {"C:\\Sounds\\Ding.wav", "", ding},
        {"Missing.wav", "Chime.wav", chime},
        {"Missing.wav", "", alarm},
    };
    const QString mine = TReminderForm::GetRemindSoundFile(elsewhere);
    EXPECT_EQ(mine, elsewhere);
    for (const auto& row : rows) {
        // Set for each case, as the options object is shared and would carry the last default
        // over.
        TOptions::Sole()->SetDefaultRemindSoundFile(QString::fromUtf8(row.Default));
        EXPECT_EQ(TReminderForm::GetRemindSoundFile(QString::fromUtf8(row.Name)), row.Expected) << row.Name;
    }
    // Done after the loop, because cases above still fall back to this file. With the default
    // emptied too, no candidate is left and the answer is an empty name.
    QFile::remove(alarm);
    TOptions::Sole()->SetDefaultRemindSoundFile(QString());
    EXPECT_EQ(TReminderForm::GetRemindSoundFile(QStringLiteral("Missing.wav")), QString()) << "nothing to play";
}

// ---- Batches

TEST_F(ReminderFrmTest, ABatchPlaysEachDistinctSoundOnceInTurnAndSelectsTheEarliest)
{
    // The sound files have to exist, as a missing one would be replaced by a fallback.
    const QString a = WriteFileAt(FilePath(QStringLiteral("a.wav")), "RIFF");
    const QString b = WriteFileAt(FilePath(QStringLiteral("b.wav")), "RIFF");
    EXPECT_FALSE(FForm->isVisible());
    // By due time Buy milk heads the list, but Call Ann was added first and has the earliest
    // remind time. Hearing a before b therefore shows that the sounds do not follow the order of
    // the list.
    AddRow(TaskKind, Task(0), QStringLiteral("Call Ann"), TheNow - Hour, TheNow - 3 * Minute, a);
    AddRow(TaskKind, Task(1), QStringLiteral("Buy milk"), TheNow - 2 * Hour, TheNow - 2 * Minute, b);
    AddRow(EventKind, Event(0), QStringLiteral("Check mail"), TheNow - 30 * Minute, TheNow - Minute, a);
    Check();

    EXPECT_TRUE(FForm->isVisible());
    EXPECT_TRUE(FForm->windowTitle() == QStringLiteral("Reminders"));
    EXPECT_EQ(Subjects(), (QStringList{"Buy milk", "Call Ann", "Check mail"}));
    EXPECT_EQ(SelectedSubjects(), QStringList{"Buy milk"});
    EXPECT_EQ(FForm->lvDueList()->topLevelItem(0)->text(1), QStringLiteral("Overdue 2 hour(s)"));
    // the first sound plays, the second waits for its end; the third is the first again
    EXPECT_EQ(FPlayer->Played, QStringList{a});
    EXPECT_EQ(FForm->QueuedSounds(), QStringList{b});
    // The end of the first sound is what starts the next one in the queue.
    FPlayer->End();
    EXPECT_EQ(FPlayer->Played, (QStringList{a, b}));
    FPlayer->End();
    EXPECT_EQ(FPlayer->Played, (QStringList{a, b}));

    // a later check of the same rows plays nothing and keeps the selection
    Select({FForm->ListedReminderIDs().last()});
    Check();
    EXPECT_EQ(FPlayer->Played, (QStringList{a, b}));
    EXPECT_EQ(SelectedSubjects(), QStringList{"Check mail"});
}

TEST_F(ReminderFrmTest, StopSoundAndClosingDropTheSoundsStillQueued)
{
    const QString a = WriteFileAt(FilePath(QStringLiteral("a.wav")), "RIFF");
    const QString b = WriteFileAt(FilePath(QStringLiteral("b.wav")), "RIFF");
    // The first round stops the sound and the second closes the window. Both must empty the queue,
    // but only closing hides the form.
    for (const bool close : {false, true}) {
        // The batch is run by hand, without the manager, so the queue holds exactly the sounds of
        // these two rows.
        FForm->BeginProcessReminding();
        const int32_t first = AddRow(TaskKind, Task(0), QStringLiteral("One"), TheNow, TheNow, a);
        const int32_t second = AddRow(TaskKind, Task(1), QStringLiteral("Two"), TheNow, TheNow, b);
        FForm->AddReminding(Row(first).get());
        FForm->AddReminding(Row(second).get());
        FForm->EndProcessReminding();
        ASSERT_EQ(FForm->QueuedSounds(), QStringList{b}) << close;
        // The player may have been stopped before, so only a rise in the count says something
        // about the command.
        const int stops = FPlayer->Stops;
        if (close)
            FForm->actClose()->trigger();
        else
            FForm->actStopSound()->trigger();
        EXPECT_TRUE(FForm->QueuedSounds().isEmpty()) << close;
        EXPECT_GT(FPlayer->Stops, stops) << close;
        EXPECT_EQ(FForm->isVisible(), !close);
        // Once the record is cleared, a late end of the sound must start nothing, as b was dropped
        // from the queue.
        FPlayer->Played.clear();
        FPlayer->End();
        EXPECT_TRUE(FPlayer->Played.isEmpty()) << close;
        // Empties the list, so the second round begins with a window that has no rows.
        FForm->ClearReminding();
    }
}

TEST_F(ReminderFrmTest, TheDueInColumnIsAsWideAsItsLongestText)
{
    // Eleven and a half hours overdue gives a text with both hours and minutes, longer than the "2
    // hour(s)" of the other row.
    const int32_t overdue =
        AddRow(TaskKind, Task(0), QStringLiteral("Late"), TheNow - 11 * Hour - 30 * Minute, TheNow - 12 * Hour);
    const int32_t soon = AddRow(TaskKind, Task(1), QStringLiteral("Soon"), TheNow + 2 * Hour, TheNow);
    FForm->BeginProcessReminding();
    FForm->AddReminding(Row(overdue).get());
    FForm->AddReminding(Row(soon).get());
    FForm->EndProcessReminding();
    // Lets the list be laid out before its column widths are measured.
    QCoreApplication::processEvents();
    QTreeWidget* list = FForm->lvDueList();
    const QTreeWidgetItem* longest = FForm->FindItem(overdue);
    ASSERT_NE(longest, nullptr);
    ASSERT_EQ(longest->text(1), QStringLiteral("Overdue 11 hour(s) 30 minute(s)"));
    const int textWidth = QFontMetrics(list->font()).horizontalAdvance(longest->text(1));
    EXPECT_GT(list->columnWidth(1), textWidth);
    // The cast is needed because QTreeView declares this function as protected, while it is public
    // in QAbstractItemView.
    EXPECT_GE(list->columnWidth(1), static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(1))
        << "the text with its margins";
    EXPECT_GE(list->columnWidth(1), 130) << "never narrower than its usual width";
    // the subject keeps the rest of the row
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
}

// The window lives as long as the program: closing hides it, and the close is
// accepted, so the end of a session (which closes every window) goes on.
TEST_F(ReminderFrmTest, ClosingHidesTheWindowAndCountsAsClosed)
{
    FForm->show();
    ASSERT_TRUE(FForm->isVisible());
    // For a QWidget, close() answers false when the close event was refused, so true stands for
    // more than a hidden window.
    EXPECT_TRUE(FForm->close());
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_TRUE(TqvBaseForm::QueryEndSession());
}

TEST_F(ReminderFrmTest, ARefreshBatchDropsTheRowsItDoesNotMentionAndHidesWhenNoneIsLeft)
{
    const int32_t kept = AddRow(TaskKind, Task(0), QStringLiteral("Kept"), TheNow, TheNow);
    const int32_t dropped = AddRow(TaskKind, Task(1), QStringLiteral("Dropped"), TheNow, TheNow);
    FForm->BeginProcessReminding();
    FForm->AddReminding(Row(kept).get());
    FForm->AddReminding(Row(dropped).get());
    FForm->EndProcessReminding();
    EXPECT_EQ(FForm->ListedReminderIDs(), (QList<int32_t>{dropped, kept})) << "same due time: by subject";
    EXPECT_TRUE(FForm->isVisible());

    // This batch names only the first row, and UpdateReminding counts as a mention just as
    // AddReminding does. The other row was not mentioned and goes.
    FForm->BeginProcessReminding();
    FForm->UpdateReminding(Row(kept).get());
    FForm->EndProcessReminding();
    EXPECT_EQ(FForm->ListedReminderIDs(), QList<int32_t>{kept});
    EXPECT_TRUE(FForm->isVisible());

    // A batch that mentions nothing empties the list, and an empty window has no reason to stay on
    // screen.
    FForm->BeginProcessReminding();
    FForm->EndProcessReminding();
    EXPECT_TRUE(FForm->ListedReminderIDs().isEmpty());
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(ReminderFrmTest, NestedBatchesAndExternalUpdatesActAtTheOutermostEnd)
{
    const QString a = WriteFileAt(FilePath(QStringLiteral("a.wav")), "RIFF");
    const int32_t late = AddRow(TaskKind, Task(0), QStringLiteral("Late"), TheNow + Hour, TheNow, a);
    const int32_t early = AddRow(TaskKind, Task(1), QStringLiteral("Early"), TheNow - Hour, TheNow);
    // The row with the later due time goes into the outer batch and the earlier one into the
    // inner, so the right order and selection show that both were handled together.
    FForm->BeginProcessReminding();
    FForm->AddReminding(Row(late).get());
    FForm->BeginProcessReminding();
    FForm->AddReminding(Row(early).get());
    // Brings the count from 2 to 1. Showing the window, selecting and playing all wait until it
    // reaches 0.
    FForm->EndProcessReminding();
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_EQ(FForm->ProcessingCount(), 1);
    EXPECT_TRUE(FPlayer->Played.isEmpty());
    FForm->EndProcessReminding();
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(FForm->ListedReminderIDs(), (QList<int32_t>{early, late}));
    EXPECT_EQ(SelectedSubjects(), QStringList{"Early"});
    EXPECT_EQ(FPlayer->Played, QStringList{a}) << "the outer batch's sound";

    // an external update holds back hiding and showing until its end
    FForm->BeginUpdate();
    // Clearing the list would hide the window at once if the update were not open.
    FForm->ClearReminding();
    EXPECT_TRUE(FForm->isVisible());
    FForm->EndUpdate();
    EXPECT_FALSE(FForm->isVisible());
    FForm->BeginUpdate();
    // Added outside a processing batch, so here it is EndUpdate alone that brings the window up.
    FForm->AddReminding(Row(early).get());
    EXPECT_FALSE(FForm->isVisible());
    FForm->EndUpdate();
    EXPECT_TRUE(FForm->isVisible());
}

// ---- Labels and actions

TEST_F(ReminderFrmTest, TheDetailLabelsAndActionsFollowTheSelection)
{
    // The task has a time of day and a place, the event neither, so between them they cover both
    // forms of the labels.
    const int32_t task = AddRow(TaskKind, Task(0), QStringLiteral("Pay rent"), At(2030, 5, 1, 14, 30), TheNow - Minute,
                                QString(), false, QStringLiteral("Bank"));
    const int32_t event = AddRow(EventKind, Event(0), QStringLiteral("Dentist"), EncodeDate(2030, 5, 2),
                                 TheNow - Minute, QString(), true);
    Check();
    ASSERT_EQ(FForm->ListedReminderIDs(), (QList<int32_t>{task, event}));

    Select({task});
    // isVisibleTo asks whether the label would show whenever the form does, so the answer does not
    // depend on the form being on screen.
    EXPECT_TRUE(FForm->lblContent()->isVisibleTo(FForm.get()));
    EXPECT_EQ(FForm->lblContent()->text(), QStringLiteral("Pay rent"));
    EXPECT_TRUE(FForm->lblContent()->font().bold());
    // The expected text is built with the same date helpers as the program uses, so it holds under
    // any regional settings.
    EXPECT_EQ(FForm->lblEndTime()->text(),
              QStringLiteral("Due time: ") + TDateUtils::FormatLongDateIncludeDayName(EncodeDate(2030, 5, 1)) +
                  QStringLiteral(" ") + TDateUtils::FormatShortTime(At(2030, 5, 1, 14, 30)));
    EXPECT_EQ(FForm->lblPlace()->text(), QStringLiteral("Location: Bank"));
    EXPECT_TRUE(FForm->lblPlace()->isVisibleTo(FForm.get()));
    EXPECT_FALSE(FForm->lblSelectionInfo()->isVisibleTo(FForm.get()));
    EXPECT_TRUE(FForm->actMarkAsCompleted()->isVisible());
    EXPECT_TRUE(FForm->actDelete()->isVisible());
    EXPECT_TRUE(FForm->actDelete()->isEnabled());

    Select({event});
    // A whole-day reminder shows the date without a time.
    EXPECT_EQ(FForm->lblEndTime()->text(),
              QStringLiteral("Due time: ") + TDateUtils::FormatLongDateIncludeDayName(EncodeDate(2030, 5, 2)));
    EXPECT_FALSE(FForm->lblPlace()->isVisibleTo(FForm.get()));
    EXPECT_EQ(FForm->lvDueList()->topLevelItem(1)->text(1), QStringLiteral("Tomorrow"));
    EXPECT_FALSE(FForm->actMarkAsCompleted()->isVisible()) << "an event";

    // With more than one row selected, the details give way to a count.
    Select({task, event});
    EXPECT_EQ(FForm->lblSelectionInfo()->text(), QStringLiteral("2 reminders are selected."));
    EXPECT_FALSE(FForm->lblContent()->isVisibleTo(FForm.get()));
    EXPECT_FALSE(FForm->actMarkAsCompleted()->isVisible()) << "two selected";
    for (QAction* action : {FForm->actOpen(), FForm->actClearReminding(), FForm->actPause()})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    Select({});
    EXPECT_EQ(FForm->lblSelectionInfo()->text(), QStringLiteral("No reminder is selected."));
    for (QAction* action : {FForm->actOpen(), FForm->actClearReminding(), FForm->actPause(), FForm->actDelete()})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // Dismissing all depends on the list having rows, not on the selection.
    EXPECT_TRUE(FForm->actClearAllReminding()->isEnabled());
    EXPECT_FALSE(FForm->btnClose()->isVisible());
    EXPECT_TRUE(FForm->cbPauseTimeAmount()->validator());
    EXPECT_EQ(FForm->GetBarManager(), static_cast<QWidget*>(FForm->pmDueList()));
}

// ---- Commands

TEST_F(ReminderFrmTest, SnoozeMovesTheRemindTimeAndKeepsOnlyMinutesAsTheDefault)
{
    const int32_t row = AddRow(TaskKind, Task(0), QStringLiteral("Water plants"), TheNow, TheNow - Minute);
    Check();
    // RemindTime counts from the present and not from the old remind time. The empty amount moves
    // nothing, so the row keeps the time that DueAgainAndSelected gave it. StoredMinutes is 5
    // until the first snooze in minutes and then stays 15, as hours and days leave it alone.
    const struct {
        TTimeUnit Unit;
        const char* Amount;
        TDateTime RemindTime;
        int StoredMinutes;
    } rows[] = {
        {TTimeUnit::tuHour, "2", TheNow + 2 * Hour, 5},
        {TTimeUnit::tuMinute, "15", TheNow + 15 * Minute, 15},
        {TTimeUnit::tuHour, "", TheNow - Minute, 15},
        {TTimeUnit::tuDay, "1", TheNow + 1, 15},
    };
    for (const auto& r : rows) {
        ASSERT_NO_FATAL_FAILURE(DueAgainAndSelected(row)) << r.Amount;
        // The unit is set before the amount, because choosing a unit can put a proposed amount
        // into the box. The entry is found by its data, so its place in the list does not matter.
        FForm->cbPauseTimeUnit()->setCurrentIndex(FForm->cbPauseTimeUnit()->findData(static_cast<int>(r.Unit)));
        FForm->cbPauseTimeAmount()->setEditText(QString::fromUtf8(r.Amount));
        FForm->actPause()->trigger();
        // The tolerance of 1e-8 days is less than a thousandth of a second.
        EXPECT_NEAR(Row(row)->RemindTime(), r.RemindTime, 1e-8) << r.Amount;
        EXPECT_EQ(TOptions::Sole()->ReminderSnoozeMinutes(), r.StoredMinutes) << r.Amount;
    }
    // the minutes unit proposes the stored amount
    FForm->cbPauseTimeUnit()->setCurrentIndex(FForm->cbPauseTimeUnit()->findData(static_cast<int>(TTimeUnit::tuHour)));
    FForm->cbPauseTimeUnit()->setCurrentIndex(
        FForm->cbPauseTimeUnit()->findData(static_cast<int>(TTimeUnit::tuMinute)));
    // The proposal replaces the "1" that the last case left in the box.
    EXPECT_EQ(FForm->cbPauseTimeAmount()->currentText(), QStringLiteral("15"));
}

// The snooze amount typed as the user types it, the window shown and active:
// the amount typed is the one snoozed, whatever the list of amounts begins
// with, in minutes and in the other units.
TEST_F(ReminderFrmTest, ATypedSnoozeAmountIsTheOneSnoozed)
{
    const int32_t row = AddRow(TaskKind, Task(0), QStringLiteral("Water plants"), TheNow, TheNow - Minute);
    // A single digit may be the start of a longer amount in the list. If the box completed "1" to
    // 15, say, the reminder would come back fourteen minutes late.
    const struct {
        TTimeUnit Unit;
        const char* Typed;
        TDateTime RemindTime;
    } rows[] = {
        {TTimeUnit::tuMinute, "1", TheNow + Minute},
        {TTimeUnit::tuMinute, "3", TheNow + 3 * Minute},
        {TTimeUnit::tuHour, "1", TheNow + Hour},
        {TTimeUnit::tuDay, "2", TheNow + 2},
    };
    // Typed keys need a window that is shown and active, unlike the text set directly in the test
    // above.
    ShowActive(FForm.get());
    for (const auto& r : rows) {
        ASSERT_NO_FATAL_FAILURE(DueAgainAndSelected(row)) << r.Typed;
        FForm->cbPauseTimeUnit()->setCurrentIndex(FForm->cbPauseTimeUnit()->findData(static_cast<int>(r.Unit)));
        TypeAndTab(FForm->cbPauseTimeAmount(), QString::fromUtf8(r.Typed));
        EXPECT_EQ(FForm->cbPauseTimeAmount()->currentText(), QString::fromUtf8(r.Typed));
        // A real click on the button follows the typing, so the whole path of a user is covered
        // and not just the action.
        QTest::mouseClick(FForm->btnPause(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_NEAR(Row(row)->RemindTime(), r.RemindTime, 1e-8) << r.Typed;
    }
    EXPECT_EQ(TOptions::Sole()->ReminderSnoozeMinutes(), 3) << "the last amount typed in minutes";
}

TEST_F(ReminderFrmTest, DismissAllAsksThenEmptiesTheListAndHides)
{
    const int32_t one = AddRow(TaskKind, Task(0), QStringLiteral("One"), TheNow, TheNow - Minute);
    const int32_t two = AddRow(TaskKind, Task(1), QStringLiteral("Two"), TheNow, TheNow - Minute);
    // Counts the stored rows, so the test sees whether the reminders were deleted and not merely
    // taken off the list.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_ID IN (%1, %2)").arg(one).arg(two);
    Check();
    ASSERT_EQ(FForm->ListedReminderIDs(), (QList<int32_t>{one, two}));
    // Refusing comes first, since it must leave the rows and the window as they were for the
    // second try.
    FMsgBox->Yes = false;
    FForm->actClearAllReminding()->trigger();
    EXPECT_EQ(FMsgBox->Asked.size(), 1);
    EXPECT_EQ(Scalar(count).toInt(), 2);
    EXPECT_TRUE(FForm->isVisible());

    FMsgBox->Yes = true;
    FForm->actClearAllReminding()->trigger();
    EXPECT_EQ(Scalar(count).toInt(), 0);
    EXPECT_TRUE(FForm->ListedReminderIDs().isEmpty());
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(ReminderFrmTest, MarkCompleteCompletesTheSelectedTask)
{
    const int32_t row = AddRow(TaskKind, Task(0), QStringLiteral("File taxes"), TheNow, TheNow - Minute);
    Check();
    Select({row});
    FForm->actMarkAsCompleted()->trigger();
    EXPECT_EQ(TTask::Create(Task(0), false)->State(), TTaskState::tsCompleted);
    // The second task was not selected and must stay as it was.
    EXPECT_NE(TTask::Create(Task(1), false)->State(), TTaskState::tsCompleted);
}

TEST_F(ReminderFrmTest, OpenHandsTheRecordsToTheEditorsInListOrder)
{
    auto opener = std::make_shared<TRecordingEditInfoOpener>();
    // The opener that was in place is kept and put back right after the command.
    const std::shared_ptr<IEditInfoFormOpener> before = TEditInfoForms::SetOpener(opener);
    const int32_t task = AddRow(TaskKind, Task(1), QStringLiteral("A task"), TheNow - Hour, TheNow - Minute);
    const int32_t event = AddRow(EventKind, Event(0), QStringLiteral("An event"), TheNow, TheNow - Minute);
    Check();
    // The event is selected before the task, but the task is due an hour earlier and stands first
    // in the list. The records must be opened in the order of the list.
    Select({event, task});
    FForm->actOpen()->trigger();
    TEditInfoForms::SetOpener(before);
    EXPECT_EQ(opener->Opened, (QStringList{QStringLiteral("TTask %1 %2").arg(Task(1)).arg(NullID),
                                           QStringLiteral("TEvent %1 %2").arg(Event(0)).arg(NullID)}));
}

TEST_F(ReminderFrmTest, DeletingOneOccurrenceOfASeriesKeepsTheSeries)
{
    // At 8:50 the reminder of the 9:00 occurrence, due at 8:45, has come and the event has not yet
    // begun.
    SetClock([] { return At(2030, 5, 1, 8, 50); });
    const int32_t key = SaveDailySeries(At(2030, 5, 1, 9));
    Check();
    ASSERT_EQ(FForm->ListedReminderIDs().size(), 1);
    const int32_t row = FForm->ListedReminderIDs().first();

    QStringList asked;
    TDeleteEventKind answer = TDeleteEventKind::dekCancel;
    // The answer is read by reference at each call, so changing the variable later changes what
    // the next question gets.
    const TQueryDeleteEventKindForm::TAsker before = TQueryDeleteEventKindForm::SetAsker([&](const QString& AName) {
        asked << AName;
        return answer;
    });
    Select({row});
    FForm->actDelete()->trigger();
    EXPECT_FALSE(TEvent::Create(key, false)->ItemDeleted(At(2030, 5, 1, 9))) << "cancelled";
    answer = TDeleteEventKind::dekEventItem;
    Select({row});
    FForm->actDelete()->trigger();
    // The asker refers to local variables of this test, so it must be replaced before they go.
    TQueryDeleteEventKindForm::SetAsker(before);
    EXPECT_EQ(asked, (QStringList{"Stand-up", "Stand-up"}));
    TDomainObjectPtr<TEvent> loaded = TEvent::Create(key, false);
    EXPECT_FALSE(loaded->IsNew());
    // Only the occurrence of 1 May is gone. The one on 2 May remains, and the event itself is not
    // marked as deleted.
    EXPECT_TRUE(loaded->ItemDeleted(At(2030, 5, 1, 9)));
    EXPECT_FALSE(loaded->ItemDeleted(At(2030, 5, 2, 9)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Event WHERE C_ID = %1").arg(key)).toInt(), 0);
    EXPECT_TRUE(FMsgBox->Asked.isEmpty()) << "a series asks only which part to delete";
}

// Today's reminder of a daily series, dismissed or snoozed in the window,
// stays away when another occurrence is renamed, moved or deleted and the
// series saved: the manager's next check, which would show a row due again,
// shows nothing; a snoozed one comes back when its snooze has run.
TEST_F(ReminderFrmTest, ADismissedOrSnoozedReminderOfASeriesStaysAwayWhenAnotherOccurrenceChanges)
{
    enum class TChange { Renamed, Moved, Deleted };
    const struct {
        const char* Name;
        bool Snooze;
        TChange Change;
    } cases[] = {
        {"dismissed, another renamed", false, TChange::Renamed},
        {"dismissed, another moved", false, TChange::Moved},
        {"dismissed, another deleted", false, TChange::Deleted},
        {"snoozed, another renamed", true, TChange::Renamed},
        {"snoozed, another moved", true, TChange::Moved},
        {"snoozed, another deleted", true, TChange::Deleted},
    };
    // Only the series' reminder is to be shown.
    Exec({QStringLiteral("DELETE FROM T_Reminder")});
    TReminderManager* manager = TReminderManager::Sole(false);
    // The clock outlives the test's frame (a failed assertion leaves it set).
    const auto clock = std::make_shared<TDateTime>(0);
    TDateTime& now = *clock;
    // The clock reads the shared value at each call, so assigning to now moves the time for the
    // whole program.
    SetClock([clock] { return *clock; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Saved at 12:30, before the reminder of 12:45 is due, so that it comes up in the normal
        // way.
        now = At(2030, 5, 1, 12, 30);
        const int32_t key = SaveDailySeries(At(2030, 5, 1, 13));

        // Eight minutes after the start at 13:00, which is what the text in the list says.
        now = At(2030, 5, 1, 13, 8);
        Check();
        ASSERT_EQ(FForm->ListedReminderIDs().size(), 1);
        const int32_t row = FForm->ListedReminderIDs().first();
        EXPECT_EQ(FForm->FindItem(row)->text(1), QStringLiteral("Overdue 8 minute(s)"));
        Select({row});
        if (c.Snooze) {
            FForm->cbPauseTimeUnit()->setCurrentIndex(
                FForm->cbPauseTimeUnit()->findData(static_cast<int>(TTimeUnit::tuMinute)));
            FForm->cbPauseTimeAmount()->setEditText(QStringLiteral("5"));
            FForm->actPause()->trigger();
        } else {
            FForm->actClearReminding()->trigger();
        }
        // The window has to be empty and hidden at this point, or what follows could not show that
        // nothing came back.
        ASSERT_TRUE(FForm->ListedReminderIDs().isEmpty());
        ASSERT_FALSE(FForm->isVisible());

        TDomainObjectPtr<TEvent> event = TEvent::Create(key, false);
        event->EnsureEditMode();
        // The occurrence two days later: the change must not touch the one whose reminder was just
        // dealt with.
        const TDateTime other = At(2030, 5, 3, 13);
        switch (c.Change) {
        case TChange::Renamed:
            event->EditSpecialItem(other)->SetContent(QStringLiteral("Retro"));
            break;
        case TChange::Moved: {
            TEventItem* item = event->EditSpecialItem(other);
            // Moved from 13:00 to 15:00, with the end an hour after the new start.
            item->SetStartTime(other + 2 * Hour);
            item->SetEndTime(other + 3 * Hour);
            break;
        }
        case TChange::Deleted:
            event->DeleteItem(other);
            break;
        }
        event->Save();

        // The manager's next check would list a row that is due.
        now += 10.0 / 86400;
        // Called directly in place of waiting for the timer, with the clock ten seconds further
        // on.
        manager->TimerTimer();
        EXPECT_TRUE(FForm->ListedReminderIDs().isEmpty());
        EXPECT_FALSE(FForm->isVisible());
        if (c.Snooze) {
            // Snoozed for 5 minutes at 13:08, the reminder is due at 13:13, and the check runs ten
            // seconds after that.
            now = At(2030, 5, 1, 13, 13) + 10.0 / 86400;
            manager->TimerTimer();
            EXPECT_EQ(FForm->ListedReminderIDs(), QList<int32_t>({row})) << "back when the snooze has run";
        }
        // Takes the returned reminder off the list after a snooze, so the next case finds only its
        // own.
        FForm->actClearAllReminding()->trigger();
    }
}

// ---- A shared file

namespace {

// Runs the same form on a shared file with ALICE logged in, where what a user may edit depends on
// her rights and on whether a record is private.
class ReminderFrmSharedTest : public TMultiUserFileTest, public TReminderFormFixture {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        SetClock([] { return TheNow; });
        RegisterRecordUnits();
        LoginAs(QStringLiteral("ALICE"));
        TXoOpPrompts::SetMsgBox(FMsgBox);
        // Messages about missing rights are collected and not shown. The function set before is
        // kept, because TearDown has to put it back: this one refers to the fixture.
        FShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Denied << AMessage; });
        MakeForm();
    }
    void TearDown() override
    {
        FForm.reset();
        TUserRights::SetInfoShower(FShower);
        // The test closes the file and logs in again, so after a failed login it may not be open
        // here.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        SetClock(nullptr);
        TMultiUserFileTest::TearDown();
    }
    static int32_t NewTask(const QString& AName, bool APrivate)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->EnsureEditMode();
        task->SetContent(AName);
        task->SetIsPrivate(APrivate);
        task->Save();
        return task->Key();
    }
    QStringList Denied;
    TUserRightsInfoShower FShower;
};

} // namespace

TEST_F(ReminderFrmSharedTest, MarkCompleteLeavesATaskTheUserMayNotEditAndSaysSo)
{
    const int32_t own = NewTask(QStringLiteral("Mine"), true);
    const int32_t shared = NewTask(QStringLiteral("Everyone's"), false);
    const int32_t ownRow = AddRow(TaskKind, own, QStringLiteral("Mine"), TheNow, TheNow - Minute);
    const int32_t sharedRow = AddRow(TaskKind, shared, QStringLiteral("Everyone's"), TheNow, TheNow - Minute);
    // ALICE loses the right to edit public records
    DBFile().Close({}, false, false);
    // Takes a single bit out of the rights, 0x3127 becoming 0x3123. The file is closed while this
    // happens, and the login that follows works with the new value.
    AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(0x3127 & ~0x4)});
    LoginAs(QStringLiteral("ALICE"));
    // She must still be able to edit as such, or her own task could not be completed either and
    // the test would prove nothing.
    ASSERT_TRUE(TUserRights::CanEditData());
    ASSERT_FALSE(TUserRights::CanEditPublicData());
    Check();
    ASSERT_EQ(FForm->ListedReminderIDs().size(), 2);
    Select({ownRow, sharedRow});
    // Called directly because the action is hidden while two rows are selected. The refused task
    // must not keep the other from being completed.
    FForm->actMarkAsCompletedExecute();
    EXPECT_EQ(TTask::Create(own, false)->State(), TTaskState::tsCompleted);
    EXPECT_NE(TTask::Create(shared, false)->State(), TTaskState::tsCompleted);
    EXPECT_EQ(Denied, QStringList{"You don't have rights to edit 'Everyone's'."});
}

// ---- The Qt Multimedia player

TEST(ReminderSoundPlayerTest, ASoundThatCannotPlayEndsOnALaterTurnOfTheEventLoopAndAStoppedOneNever)
{
    TTestDir dir;
    for (const bool stop : {false, true}) {
        // Each round has a player of its own, so no end left over from the first can be counted in
        // the second.
        TReminderSoundPlayer player;
        int ended = 0;
        player.OnFinished = [&] { ++ended; };
        player.Play(dir.FilePath(QStringLiteral("missing.wav")));
        EXPECT_EQ(ended, 0) << "Play never waits for the end";
        // Stopped before the event loop has turned, so an end that is already on its way must not
        // be reported.
        if (stop)
            player.Stop();
        // the end is posted at once: a few turns of the loop deliver it
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(ended, stop ? 0 : 1) << stop;
    }
}

TEST_F(ReminderFrmTest, DeletingATaskFromTheWindowAsksFirst)
{
    const int32_t row = AddRow(TaskKind, Task(0), QStringLiteral("Old chore"), TheNow, TheNow - Minute);
    Check();
    // Counts the task only while it is not marked as deleted, so 0 means that it is gone or lies
    // in the recycle bin.
    const QString live =
        QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_ID = %1 AND C_DeletedFlag = 0").arg(Task(0));
    FMsgBox->Yes = false;
    Select({row});
    FForm->actDelete()->trigger();
    EXPECT_EQ(FMsgBox->Asked.size(), 1);
    EXPECT_EQ(Scalar(live).toInt(), 1);
    FMsgBox->Yes = true;
    Select({row});
    FForm->actDelete()->trigger();
    // One question for each try: the earlier refusal is not remembered as an answer.
    EXPECT_EQ(FMsgBox->Asked.size(), 2);
    EXPECT_EQ(Scalar(live).toInt(), 0);
}
