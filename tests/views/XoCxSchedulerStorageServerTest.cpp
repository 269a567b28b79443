// The scheduler storage on a shared file served by a real Firebird server that
// the test starts: each user's program logs in under the user's own name and
// password, and the other user works on the file through an attachment of his
// own. Another user's private events stay hidden, a super user's storage lists
// the users as resources, selected entries whose records another user took
// away (events and tasks) go with one message and stop the command, and what the other user
// changed shows once the storage is made again (as the calendar page's reload
// does).

#include "XoCxSchedulerStorage.h"

#include "Exception.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "Task.h"
#include "ViewsServerFileTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Adds lookups over the entries a storage has loaded. They read the storage's memory and not the
// file, so they show what a calendar would show even when the file has moved on.
class XoCxSchedulerStorageServerTest : public TViewsServerFileTest {
protected:
    // Answers a copy of the first matching entry, which stays usable after the storage is gone.
    // The kind is compared too, because task entries also carry a record ID. For a series this is
    // just one of its occurrences.
    static std::optional<TSchedulerEntry> EntryOf(const TXoCxSchedulerStorage& AStorage, int32_t AKey)
    {
        for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
            if (entry.Key.Kind == TSchedulerEntryKind::sekEvent && entry.Key.RecordID == AKey)
                return entry;
        return std::nullopt;
    }
    // 0 means hidden or removed, 1 a one-time event, and more than 1 a series, which has an entry
    // for each loaded occurrence.
    static int EntriesOf(const TXoCxSchedulerStorage& AStorage, int32_t AKey)
    {
        int count = 0;
        for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
            count += entry.Key.Kind == TSchedulerEntryKind::sekEvent && entry.Key.RecordID == AKey ? 1 : 0;
        return count;
    }
};

// Runs the same checks from both sides, so that a rule which happens to hold for only one of the
// two users is noticed.
TEST_F(XoCxSchedulerStorageServerTest, EachUserSeesTheirOwnAndPublicEventsButNotTheOtherUsersPrivateOne)
{
    const struct {
        int32_t User;
        int32_t Other;
    } cases[] = {{AliceID, BobID}, {BobID, AliceID}};
    for (const auto& c : cases) {
        SCOPED_TRACE(UserName(c.User).toStdString());
        SignIn(c.User);
        // Made after SignIn, as the entries it loads depend on who is logged in.
        TXoCxSchedulerStorage storage;
        EXPECT_TRUE(storage.SchedulerStorage().Resources().isEmpty()) << "an ordinary user has no resources";
        for (bool isPrivate : {false, true}) {
            const std::optional<TSchedulerEntry> own = EntryOf(storage, EventKey(c.User, isPrivate));
            ASSERT_TRUE(own.has_value()) << "own event, private: " << isPrivate;
            EXPECT_EQ(own->Caption, RecordName(EventKind(), c.User, isPrivate));
        }
        EXPECT_EQ(EntriesOf(storage, EventKey(c.Other, false)), 1) << "the other user's public event";
        EXPECT_EQ(EntriesOf(storage, EventKey(c.Other, true)), 0) << "the other user's private event";
    }
}

TEST_F(XoCxSchedulerStorageServerTest, ASuperUsersResourcesListTheirOwnFirstAndPrivateEntriesBelongToTheirOwner)
{
    SignIn(CarolID);
    // Checked first because an ordinary user's storage has no resources, and the checks below
    // would then fail for a misleading reason.
    ASSERT_TRUE(DBFile().LoginUserInfo()->Super);
    TXoCxSchedulerStorage storage;
    const QList<TSchedulerStorageResource> resources = storage.SchedulerStorage().Resources();
    ASSERT_FALSE(resources.isEmpty());
    EXPECT_EQ(resources.front().ID, CarolID);
    QList<int32_t> ids;
    for (const TSchedulerStorageResource& resource : resources) {
        ids << resource.ID;
        EXPECT_FALSE(resource.Name.isEmpty());
    }
    EXPECT_TRUE(ids.contains(AliceID));
    EXPECT_TRUE(ids.contains(BobID));
    // CAROL is put at the front, so this makes sure she isn't listed a second time among the other
    // users.
    EXPECT_EQ(ids.count(CarolID), 1);

    // A private event sits with the user who keeps it; a public one belongs to every resource.
    const struct {
        int32_t Owner;
        bool Private;
        // The expected ResourceID: the owner's user ID for a private event, SchedulerNullKey for a
        // public one, which ties it to no single user.
        int32_t Resource;
    } cases[] = {{AliceID, true, AliceID},
                 {BobID, true, BobID},
                 {AliceID, false, SchedulerNullKey},
                 {BobID, false, SchedulerNullKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(RecordName(EventKind(), c.Owner, c.Private).toStdString());
        const std::optional<TSchedulerEntry> entry = EntryOf(storage, EventKey(c.Owner, c.Private));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->ResourceID, c.Resource);
    }
}

// Covers both ways a record can vanish for ALICE: flagged as deleted but still in the table, or
// removed from it. Each must give the same message, the same abort and the same clean-up of
// entries.
TEST_F(XoCxSchedulerStorageServerTest, SelectedEntriesOfAnEventTheOtherUserTookAwayGoAndTheCommandStops)
{
    SignIn(AliceID);
    const struct {
        const char* Name;
        const char* SQL;
    } cases[] = {{"moved to the recycle bin", "UPDATE V_Event SET C_DeletedFlag = 1 WHERE C_ID = %1"},
                 {"deleted for good", "DELETE FROM V_Event WHERE C_ID = %1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages().clear();
        const int32_t gone = SavedEvent(QString::fromLatin1(c.Name), 2);
        std::vector<TSchedulerEntryKey> selected;
        // The storage asks for the selection through this function. It captures the vector by
        // reference, so later changes to selected take effect without telling the storage, and the
        // vector is declared first so that it outlives it.
        TXoCxSchedulerStorage storage([&selected] { return selected; });
        ASSERT_EQ(EntriesOf(storage, gone), 1);
        const int seriesEntries = EntriesOf(storage, Series().Key);
        // More than one entry is needed, so that selecting one occurrence leaves others whose
        // survival can be checked.
        ASSERT_GT(seriesEntries, 1);
        // The new event and one occurrence of ALICE's weekly series are selected.
        for (const TSchedulerEntry& entry : storage.SchedulerStorage().Entries())
            if (entry.Key.RecordID == gone ||
                (entry.Key.RecordID == Series().Key && entry.Key.ScheduledTime == Series().Occurrences.front()))
                selected.push_back(entry.Key);
        // One entry for the new event and one for the series, whose other occurrences are ruled
        // out by their scheduled time.
        ASSERT_EQ(selected.size(), 2U);

        // The control case: with both records still there, the check must neither throw nor show a
        // message.
        EXPECT_NO_THROW(storage.CheckIfRecordsDeletedByOtherUser()) << "nothing gone yet";
        EXPECT_TRUE(Messages().isEmpty());

        // The result 1 proves that BOB's statement really changed the row; with 0 the checks below
        // would say nothing about a deletion.
        ASSERT_EQ(OtherUserExec(QString::fromLatin1(c.SQL).arg(gone)), 1);
        EXPECT_THROW(storage.CheckIfRecordsDeletedByOtherUser(), EAbort);
        // The plural message comes with two entries selected, although only one record is gone.
        EXPECT_EQ(Messages(), QStringList{SomeGone});
        EXPECT_EQ(EntriesOf(storage, gone), 0);
        // The series was selected as well but its record still exists, so none of its entries may
        // go, not even the selected one.
        EXPECT_EQ(EntriesOf(storage, Series().Key), seriesEntries) << "the series' entries stay";

        // Only the gone event selected: the singular message.
        Messages().clear();
        // The key is built by hand because the storage has already dropped this entry. The check
        // still reports the record as gone, so it doesn't depend on the entry being loaded.
        selected = {TSchedulerEntryKey{gone, TSchedulerEntryKind::sekEvent, SchedulerNullDate}};
        EXPECT_THROW(storage.CheckIfRecordsDeletedByOtherUser(), EAbort);
        EXPECT_EQ(Messages(), QStringList{OneGone});
    }
}

// Selects a task and an event together, so that the check has to tell the two kinds apart and
// remove only the one whose record was taken away.
TEST_F(XoCxSchedulerStorageServerTest, ASelectedTaskTheOtherUserMovedToTheRecycleBinGoesAndItsEventNeighbourStays)
{
    SignIn(AliceID);
    // Set before the storage is made below, so that tasks are among the entries it loads.
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetIncludeTasksInCalendarView(true);
    int32_t task = NullID;
    {
        TDomainObjectPtr<TTask> record = TTask::Create(NullID, false);
        record->SetContent(QStringLiteral("Shared task"));
        record->SetIsPrivate(false);
        record->SetStartTime(std::floor(Clock()) + 3);
        record->SetEndTime(std::floor(Clock()) + 4);
        record->SetEndTimeIsNull(false);
        record->Save();
        task = record->Key();
    }
    const int32_t kept = EventKey(AliceID, false);
    std::vector<TSchedulerEntryKey> selected;
    TXoCxSchedulerStorage storage([&selected] { return selected; });
    for (const TSchedulerEntry& entry : storage.SchedulerStorage().Entries())
        if ((entry.Key.Kind == TSchedulerEntryKind::sekTask && entry.Key.RecordID == task) ||
            (entry.Key.Kind == TSchedulerEntryKind::sekEvent && entry.Key.RecordID == kept))
            selected.push_back(entry.Key);
    // Exactly one entry each; a task missing from the calendar would show up here and not as a
    // false success after the deletion.
    ASSERT_EQ(selected.size(), 2U) << "the task and ALICE's public event";

    ASSERT_EQ(OtherUserExec(QStringLiteral("UPDATE V_Task SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(task)), 1);
    EXPECT_THROW(storage.CheckIfRecordsDeletedByOtherUser(), EAbort);
    EXPECT_EQ(Messages(), QStringList{SomeGone});
    // Counted here because EntriesOf counts event entries only.
    int tasks = 0;
    for (const TSchedulerEntry& entry : storage.SchedulerStorage().Entries())
        tasks += entry.Key.Kind == TSchedulerEntryKind::sekTask && entry.Key.RecordID == task ? 1 : 0;
    EXPECT_EQ(tasks, 0);
    EXPECT_EQ(EntriesOf(storage, kept), 1);
}

// BOB makes two changes, moving a public event and sharing a private one. The old storage must go
// on showing what it loaded, and a new one must show both.
TEST_F(XoCxSchedulerStorageServerTest, WhatTheOtherUserChangedShowsWhenTheStorageIsMadeAgain)
{
    SignIn(AliceID);
    const int32_t bobs = EventKey(BobID, false);
    const TDateTime march = EncodeDate(2030, 3, 12);
    auto storage = std::make_unique<TXoCxSchedulerStorage>();
    ASSERT_TRUE(EntryOf(*storage, bobs).has_value());
    // The target month is already loaded, so the new storage isn't compared with one that had
    // simply never looked at March 2030.
    ASSERT_TRUE(storage->MonthLoaded(march));

    ASSERT_EQ(
        OtherUserExec(QStringLiteral("UPDATE V_Event SET C_Subject = 'Moved by Bob', C_StartTime = '2030-03-12 14:00', "
                                     "C_EndTime = '2030-03-12 15:30' WHERE C_ID = %1")
                          .arg(bobs)),
        1);
    // BOB shares his private event.
    ASSERT_EQ(
        OtherUserExec(QStringLiteral("UPDATE V_Event SET C_Private = 0 WHERE C_ID = %1").arg(EventKey(BobID, true))),
        1);
    EXPECT_EQ(EntryOf(*storage, bobs)->Caption, RecordName(EventKind(), BobID, false))
        << "the loaded entries stay until the storage is made again";

    // The new storage is fully made before the assignment destroys the old one, so for a moment
    // both exist.
    storage = std::make_unique<TXoCxSchedulerStorage>();
    const std::optional<TSchedulerEntry> moved = EntryOf(*storage, bobs);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->Caption, QStringLiteral("Moved by Bob"));
    EXPECT_NEAR(moved->Start, march + 14.0 / 24, 1e-6);
    // 15.5 / 24 is 15:30 as a fraction of a day. The tolerance of 1e-6 day is about 0.09 seconds,
    // enough for rounding but not for a wrong minute.
    EXPECT_NEAR(moved->Finish, march + 15.5 / 24, 1e-6);
    // The event must appear at its new time only, with no entry left at the old one.
    EXPECT_EQ(EntriesOf(*storage, bobs), 1) << "no second copy";
    EXPECT_EQ(EntriesOf(*storage, EventKey(BobID, true)), 1) << "BOB's event, shared now";
}

} // namespace
